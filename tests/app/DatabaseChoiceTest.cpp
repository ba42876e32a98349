// Which database a start opens, what it remembers, and what the command line asks for.
#include "app/DatabaseChoice.h"
#include "app/StartOptions.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Memory = DatabaseChoice::Memory;

class DatabaseChoiceTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString programDatabase = folder.filePath(QStringLiteral("Tembra_Estimation.db"));

    void SetUp() override
    {
        QFile(programDatabase).open(QIODevice::WriteOnly);
        QSettings(QStringLiteral("Marquel"), QStringLiteral("Marquel")).clear();
    }
};

TEST_F(DatabaseChoiceTest, WithoutAChoiceTheFileBesideTheProgramOpensAndNothingIsRemembered)
{
    const DatabaseChoice choice = DatabaseChoice::decide({}, {}, programDatabase);
    EXPECT_EQ(choice.location, programDatabase);
    EXPECT_TRUE(choice.isProgramDatabase);
    choice.keepInSettings(programDatabase);
    EXPECT_EQ(DatabaseChoice::rememberedLocation(), QString());
}

TEST_F(DatabaseChoiceTest, AChosenDatabaseIsRememberedOnceOpenedAndUsedAtTheNextStart)
{
    // A file named from where the program was started is kept as its whole path.
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const DatabaseChoice chosen = DatabaseChoice::decide(QStringLiteral("other.db"), {}, programDatabase);
    QDir::setCurrent(before);
    EXPECT_EQ(chosen.location, folder.filePath(QStringLiteral("other.db")));
    EXPECT_FALSE(chosen.isProgramDatabase);
    EXPECT_EQ(chosen.memory, Memory::Remember);
    chosen.keepInSettings(chosen.location);

    const DatabaseChoice next = DatabaseChoice::decide({}, DatabaseChoice::rememberedLocation(), programDatabase);
    EXPECT_EQ(next.location, folder.filePath(QStringLiteral("other.db")));
    EXPECT_FALSE(next.isProgramDatabase);
    EXPECT_EQ(next.memory, Memory::Keep);

    // Choosing the file beside the program, by any path to it, forgets the other one.
    const DatabaseChoice back = DatabaseChoice::decide(folder.path() + QStringLiteral("/./Tembra_Estimation.db"),
                                                       DatabaseChoice::rememberedLocation(), programDatabase);
    EXPECT_TRUE(back.isProgramDatabase);
    EXPECT_EQ(back.location, programDatabase);
    back.keepInSettings(back.location);
    EXPECT_EQ(DatabaseChoice::rememberedLocation(), QString());
}

TEST_F(DatabaseChoiceTest, AServersPasswordIsNeverRemembered)
{
    const QString given = QStringLiteral("postgresql://seat:s3cret@db.example:5433/marquel?password=s3cret&sslmode=require");
    const DatabaseChoice choice = DatabaseChoice::decide(given, {}, programDatabase);
    EXPECT_EQ(choice.location, given);   // it opens with what the user gave
    EXPECT_FALSE(choice.isProgramDatabase);
    choice.keepInSettings(given);
    const QString remembered = DatabaseChoice::rememberedLocation();
    EXPECT_FALSE(remembered.contains(QStringLiteral("s3cret"))) << remembered.toStdString();
    EXPECT_EQ(remembered, QStringLiteral("postgresql://seat@db.example:5433/marquel?sslmode=require"));
}

StartOptions parse(QStringList arguments)
{
    arguments.prepend(QStringLiteral("marquel"));
    return StartOptions::parse(arguments);
}

TEST(StartOptionsTest, TheCommandLine)
{
    using Action = StartOptions::Action;
    EXPECT_EQ(parse({}).action, Action::Run);
    EXPECT_EQ(parse({}).database, QString());
    EXPECT_EQ(parse({QStringLiteral("--database"), QStringLiteral("postgresql://h/db")}).database, QStringLiteral("postgresql://h/db"));
    EXPECT_EQ(parse({QStringLiteral("--database=/tmp/a.db")}).database, QStringLiteral("/tmp/a.db"));
    EXPECT_EQ(parse({QStringLiteral("--help")}).action, Action::Help);
    EXPECT_EQ(parse({QStringLiteral("-h")}).action, Action::Help);
    EXPECT_EQ(parse({QStringLiteral("--version")}).action, Action::Version);
    // Qt's own options are QApplication's.
    EXPECT_EQ(parse({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse")}).action, Action::Run);

    const StartOptions unknown = parse({QStringLiteral("--databse"), QStringLiteral("x.db")});
    EXPECT_EQ(unknown.action, Action::BadUsage);
    EXPECT_EQ(unknown.mistake, QStringLiteral("未知的选项：--databse"));
    EXPECT_EQ(parse({QStringLiteral("--database")}).mistake, QStringLiteral("选项“--database”后面缺少值。"));
    EXPECT_EQ(parse({QStringLiteral("--version=2")}).mistake, QStringLiteral("选项“--version”不带值。"));
    EXPECT_EQ(parse({QStringLiteral("a.db")}).mistake, QStringLiteral("多余的参数：a.db"));
}

// What `ps` shows of a running program is its arguments' memory: a password there is cleared
// once read, every byte of it, however the address is written.
TEST(StartOptionsTest, PasswordsAreClearedFromTheProgramsArguments)
{
    QList<QByteArray> given{"marquel", "--copy-database", "x.db", "postgresql://u:s3cret-pw@localhost:99999/db",
                            "--database=postgresql://u@[::1/db?password=s3cret-pw&user=u"};
    std::vector<char*> argv;
    for (QByteArray& argument : given)
        argv.push_back(argument.data());
    StartOptions::hidePasswords(int(argv.size()), argv.data());
    EXPECT_STREQ(argv[2], "x.db");
    EXPECT_STREQ(argv[3], "postgresql://u@localhost:99999/db");
    EXPECT_STREQ(argv[4], "--database=postgresql://u@[::1/db?user=u");
    for (const QByteArray& argument : given)
        EXPECT_FALSE(argument.contains("s3cret")) << argument.toStdString();   // the bytes after the end too
}

} // namespace
