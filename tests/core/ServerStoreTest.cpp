// What differs on a server database: statement texts said its way, locations that never show
// a password, and a write in which one statement failed.
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/PgConnectProblem.h"
#include "core/PgConnection.h"
#include "core/Recordset.h"
#include "core/Schema.h"
#include "core/ServerAddress.h"
#include "core/Statement.h"
#include "core/Transaction.h"
#include "support/TempAppFolder.h"
#include "support/TestEngine.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(ServerLocationTest, APasswordIsNeverKeptNorShown)
{
    EXPECT_EQ(PgConnection::withoutPassword(QStringLiteral("postgresql://anna:geheim@db.example.com:5433/marquel")),
              QStringLiteral("postgresql://anna@db.example.com:5433/marquel"));
    EXPECT_EQ(PgConnection::withoutPassword(QStringLiteral("postgresql:///marquel?host=/run/pg&password=geheim&user=anna")),
              QStringLiteral("postgresql:///marquel?host=/run/pg&user=anna"));
    // Addresses no URL parser takes: a port out of range, a host without its "]", a bad %-sequence.
    EXPECT_EQ(PgConnection::withoutPassword(QStringLiteral("postgresql://u:geheim@localhost:99999/db")),
              QStringLiteral("postgresql://u@localhost:99999/db"));
    EXPECT_EQ(PgConnection::withoutPassword(QStringLiteral("postgresql://u:geheim@[::1/db?password=geheim&user=u")),
              QStringLiteral("postgresql://u@[::1/db?user=u"));
    EXPECT_EQ(PgConnection::withoutPassword(QStringLiteral("postgresql://u:geh%zzeim@host/db")), QStringLiteral("postgresql://u@host/db"));
    EXPECT_EQ(ServerAddress::passwordsIn(QStringLiteral("postgresql://u:a%2Fb@h/db?password=c")),
              QStringList({"a%2Fb", "a/b", "c"}));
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
    // libpq quotes an address it cannot read, password and all: neither shows it.
    for (const QString& address : {QStringLiteral("postgresql://u:geheim@localhost:99999/db"),
                                   QStringLiteral("postgresql://u:geheim@[::1/db"),
                                   QStringLiteral("postgresql://u:geh%zzeim@localhost/db"),
                                   QStringLiteral("postgresql://u@localhost/db?password=geheim&nonsense=1")}) {
        try {
            Connection::open(address);
            ADD_FAILURE() << "opened " << address.toStdString();
        } catch (const DbError& error) {
            EXPECT_FALSE(error.description().contains(QStringLiteral("geh"))) << error.description().toStdString();
            EXPECT_TRUE(error.description().startsWith(QStringLiteral("无法连接数据库服务器"))) << error.description().toStdString();
        }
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
        db.execute(QStringLiteral("INSERT INTO \"planTable\" (序号) VALUES ('甲')"));
        EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO \"planTable\" (没有的字段) VALUES ('乙')")), DbError);
        if (TestEngine::onServer()) {
            // The server has undone the whole write: committing it must say so.
            EXPECT_THROW(write.commit(), DbError);
        } else {
            write.commit();   // a file undoes only the failed statement
        }
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(Recordset(folder.connection(), QStringLiteral("Select * From \"planTable\"")).recordCount(), TestEngine::onServer() ? 0 : 1);
    db.execute(QStringLiteral("INSERT INTO \"planTable\" (序号) VALUES ('丙')"));   // the connection works on
    EXPECT_EQ(Recordset(folder.connection(), QStringLiteral("Select * From \"planTable\"")).recordCount(), TestEngine::onServer() ? 1 : 2);
}

// A server text cannot hold the NUL character: such a text is refused whole, never stored
// cut at its NUL. A file keeps it as it is.
TEST(ServerStoreTest, ATextHoldingANulCharacterIsKeptWholeOrRefusedButNeverCut)
{
    TempAppFolder folder;
    Connection& db = *folder.connection();
    const QString text = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    auto store = [&] {
        Statement insert(db, QStringLiteral("INSERT INTO \"planTable\" (序号) VALUES (?)"));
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
        EXPECT_EQ(Recordset(folder.connection(), QStringLiteral("Select * From \"planTable\"")).recordCount(), 0);
    } else {
        store();
        Statement stored(db, QStringLiteral("Select 序号 From \"planTable\""));
        ASSERT_TRUE(stored.step());
        EXPECT_EQ(stored.valueAt(0).toString(), text);
    }
}

// A role that may not create or read the program's tables is told which right it lacks and
// what the server's administrator grants for it, not that the database is read-only.
TEST(ServerStoreTest, ARoleWithoutTheRightToCreateOrReadIsToldWhatToGrant)
{
    if (!TestEngine::onServer())
        GTEST_SKIP() << "a file has no roles";
    const QString location = TestEngine::freshServerLocation();
    const auto admin = Connection::open(location);
    const QString role = QStringLiteral("seat_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->bounded(1000000));
    admin->executeScript(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext; CREATE ROLE %1 LOGIN").arg(role));
    QString seatLocation = location;
    seatLocation.replace(QStringLiteral("user=marquel"), QStringLiteral("user=") + role);
    ASSERT_NE(seatLocation, location);
    auto refusal = [](const std::function<void()>& work) {
        try {
            work();
        } catch (const DbError& error) {
            EXPECT_FALSE(error.description().contains(QStringLiteral("只读"))) << error.description().toStdString();
            EXPECT_EQ(error.kind(), StoreFailure::NoRight);
            return error.description();
        }
        ADD_FAILURE() << "the server let it through";
        return QString();
    };
    {
        const auto seat = Connection::open(seatLocation);
        const QString create = refusal([&] { Schema::createTables(*seat); });
        EXPECT_TRUE(create.contains(QStringLiteral("CREATE"))) << create.toStdString();
        EXPECT_TRUE(create.contains(QStringLiteral("GRANT USAGE, CREATE ON SCHEMA public TO \"%1\"").arg(role))) << create.toStdString();

        Schema::createTables(*admin);
        const QString read = refusal([&] { Recordset(seat, QStringLiteral("Select * From \"planTable\"")); });
        EXPECT_TRUE(read.contains(QStringLiteral("“planTable”"))) << read.toStdString();
        EXPECT_TRUE(read.contains(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO \"%1\"").arg(role)))
            << read.toStdString();
    }
    // The seat's session ends on the server a moment after it closed, taking its temporary table.
    for (int waited = 0; waited < 50; ++waited) {
        Statement sessions(*admin, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = ?"));
        sessions.bind(1, role);
        if (sessions.step() && sessions.int64At(0) == 0)
            break;
        QThread::msleep(100);
    }
    admin->executeScript(QStringLiteral("DROP ROLE %1").arg(role));
}

} // namespace
