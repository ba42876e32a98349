// What differs on a server database: statement texts said its way, locations that never show
// a password, and a write in which one statement failed.
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/PgConnectProblem.h"
#include "core/PgConnection.h"
#include "core/PgDialect.h"
#include "core/Recordset.h"
#include "core/Statement.h"
#include "core/Transaction.h"
#include "support/TempAppFolder.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

QString said(const char* sqlite)
{
    return PgDialect::fromSqlite(QString::fromUtf8(sqlite)).sql;
}

TEST(PgDialectTest, NamesKeepTheirCaseAndValuesBecomeNumberedParameters)
{
    EXPECT_EQ(said("SELECT rowid, 序号, Email数 FROM clientTableInfo WHERE 反馈合计（当日） > ? ORDER BY rowid"),
              QStringLiteral("SELECT rowid, \"序号\", \"Email数\" FROM \"clientTableInfo\" WHERE \"反馈合计（当日）\" > $1 ORDER BY rowid"));
    EXPECT_EQ(said("INSERT INTO planTable (序号, [题目]) VALUES (?, ?)"),
              QStringLiteral("INSERT INTO \"planTable\" (\"序号\", \"题目\") VALUES ($1, $2)"));
    EXPECT_EQ(said("UPDATE t SET a = ?2 WHERE rowid = ?1 AND 名称 IS ? AND b IS NOT ? AND c IS NOT NULL"),
              QStringLiteral("UPDATE t SET a = $2 WHERE rowid = $1 AND \"名称\" IS NOT DISTINCT FROM $3 AND b IS DISTINCT FROM $4 "
                             "AND c IS NOT NULL"));
    EXPECT_EQ(PgDialect::fromSqlite(QStringLiteral("SELECT ?, ?3")).parameterCount, 3);
    // A bare ? after a numbered one takes the number after the highest so far, as SQLite counts.
    EXPECT_EQ(said("SELECT ?2, ?"), QStringLiteral("SELECT $2, $3"));
    EXPECT_EQ(said("SELECT ?3, ?1, ?"), QStringLiteral("SELECT $3, $1, $4"));
}

TEST(PgDialectTest, LiteralsStayAsWrittenAndLikeIgnoresLetterCase)
{
    EXPECT_EQ(said("SELECT count(*) FROM main.clientTableInfo WHERE 营销对象 like '%It''s ? Email%' ESCAPE '\\'"),
              QStringLiteral("SELECT count(*) FROM \"clientTableInfo\" WHERE \"营销对象\" ILIKE '%It''s ? Email%' ESCAPE '\\'"));
    EXPECT_EQ(said("SELECT \"Already Quoted\", COALESCE(x, 0), Sum(电话数) FROM productDF"),
              QStringLiteral("SELECT \"Already Quoted\", COALESCE(x, 0), Sum(\"电话数\") FROM \"productDF\""));
}

TEST(ServerLocationTest, APasswordIsNeverKeptNorShown)
{
    EXPECT_EQ(PgConnection::withoutPassword(QStringLiteral("postgresql://anna:geheim@db.example.com:5433/marquel")),
              QStringLiteral("postgresql://anna@db.example.com:5433/marquel"));
    EXPECT_EQ(PgConnection::withoutPassword(QStringLiteral("postgresql:///marquel?host=/run/pg&password=geheim&user=anna")),
              QStringLiteral("postgresql:///marquel?host=/run/pg&user=anna"));
    EXPECT_TRUE(Connection::isServerLocation(QStringLiteral("postgres://h/db")));
    EXPECT_FALSE(Connection::isServerLocation(QStringLiteral("C:/数据/postgresql.db")));
    try {
        Connection::open(QStringLiteral("postgresql://anna:geheim@/marquel?host=/nonexistent-folder&connect_timeout=2"));
        ADD_FAILURE() << "a server that is not there was opened";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("无法连接数据库服务器"))) << error.description().toStdString();
        EXPECT_TRUE(error.description().contains(QStringLiteral("服务器没有运行"))) << error.description().toStdString();
        EXPECT_FALSE(error.description().contains(QStringLiteral("geheim")));
        EXPECT_FALSE(error.description().contains(QStringLiteral("socket")));   // none of libpq's English
    }
}

TEST(ServerLocationTest, WhyASeatCannotReachItsServerIsSaidWithWhatToDo)
{
    const auto said = [](const char* libpq) { return PgConnectProblem::describe(QString::fromUtf8(libpq), QStringLiteral("marquel@db")); };
    EXPECT_TRUE(said("connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  password authentication failed for user \"anna\"")
                    .contains(QStringLiteral("用户“anna”的密码不对")));
    EXPECT_TRUE(said("FATAL:  database \"marquel\" does not exist").contains(QStringLiteral("没有数据库“marquel”")));
    EXPECT_TRUE(said("could not translate host name \"db\" to address: Name or service not known").contains(QStringLiteral("主机名")));
    EXPECT_TRUE(said("connection to server at \"db\", port 5432 failed: Connection refused\n\tIs the server running")
                    .contains(QStringLiteral("服务器没有运行")));
    EXPECT_TRUE(said("connection to server at \"db\" failed: timeout expired").contains(QStringLiteral("超时")));
    EXPECT_TRUE(said("something new").startsWith(QStringLiteral("无法连接数据库服务器“marquel@db”：")));
}

TEST(ServerStoreTest, AWriteInWhichAStatementFailedIsNeverReportedAsStored)
{
    TempAppFolder folder;
    Connection& db = *folder.connection();
    {
        Transaction write(db);
        db.execute(QStringLiteral("INSERT INTO planTable (序号) VALUES ('甲')"));
        EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO planTable (没有的字段) VALUES ('乙')")), DbError);
        if (TestEngine::onServer()) {
            // The server has undone the whole write: committing it must say so.
            EXPECT_THROW(write.commit(), DbError);
        } else {
            write.commit();   // a file undoes only the failed statement
        }
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(Recordset(folder.connection(), QStringLiteral("Select * From planTable")).recordCount(), TestEngine::onServer() ? 0 : 1);
    db.execute(QStringLiteral("INSERT INTO planTable (序号) VALUES ('丙')"));   // the connection works on
    EXPECT_EQ(Recordset(folder.connection(), QStringLiteral("Select * From planTable")).recordCount(), TestEngine::onServer() ? 1 : 2);
}

// A server text cannot hold the NUL character: such a text is refused whole, never stored
// cut at its NUL. A file keeps it as it is.
TEST(ServerStoreTest, ATextHoldingANulCharacterIsKeptWholeOrRefusedButNeverCut)
{
    TempAppFolder folder;
    Connection& db = *folder.connection();
    const QString text = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    auto store = [&] {
        Statement insert(db, QStringLiteral("INSERT INTO planTable (序号) VALUES (?)"));
        insert.bind(1, text);
        insert.step();
    };
    if (TestEngine::onServer()) {
        try {
            store();
            ADD_FAILURE() << "a text with NUL was taken";
        } catch (const DbError& error) {
            EXPECT_TRUE(error.description().contains(QStringLiteral("空字符"))) << error.description().toStdString();
        }
        EXPECT_EQ(Recordset(folder.connection(), QStringLiteral("Select * From planTable")).recordCount(), 0);
    } else {
        store();
        Statement stored(db, QStringLiteral("Select 序号 From planTable"));
        ASSERT_TRUE(stored.step());
        EXPECT_EQ(stored.valueAt(0).toString(), text);
    }
}

} // namespace
