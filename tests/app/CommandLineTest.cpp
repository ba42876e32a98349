// The program as started from a shell: what it prints, where, and how it ends.
#include "support/TempAppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs the program with no display at all: what needs none must not try to open a window.
ProgramRun runProgram(const QStringList& arguments, const QProcessEnvironment& extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const QString& name : extra.keys())
        environment.insert(name, extra.value(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(MARQUEL_PROGRAM), arguments);
    ProgramRun run;
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = program.exitCode();
    run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

TEST(CommandLine, HelpAndVersionPrintAndEndWithoutAWindowAMistakeShowsTheUsage)
{
    const ProgramRun help = runProgram({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("用法："))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--database"))) << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    const QString beside = QFileInfo(QStringLiteral(MARQUEL_PROGRAM)).absolutePath() + QStringLiteral("/Tembra_Estimation.db");
    EXPECT_TRUE(help.out.endsWith(QStringLiteral("这里的默认数据库：%1\n").arg(beside))) << help.out.toStdString();

    const ProgramRun version = runProgram({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("Marquel "))) << version.out.toStdString();

    const ProgramRun wrong = runProgram({QStringLiteral("--colour")});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.out.isEmpty()) << wrong.out.toStdString();
    EXPECT_TRUE(wrong.err.startsWith(QStringLiteral("未知的选项：--colour\n"))) << wrong.err.toStdString();
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("用法："))) << wrong.err.toStdString();
}

TEST(CommandLine, AnInstalledProgramSaysTheDefaultDatabaseIsTheUsersOwn)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath(QStringLiteral("usr/bin")));
    QDir().mkpath(root.filePath(QStringLiteral("usr/share/marquel")));
    const QString program = root.filePath(QStringLiteral("usr/bin/marquel"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MARQUEL_PROGRAM), program));
    QFile(root.filePath(QStringLiteral("usr/share/marquel/Tembra_Estimation.db"))).open(QIODevice::WriteOnly);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    QProcess run;
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(environment);
    run.setProcessEnvironment(all);
    run.start(program, {QStringLiteral("--help")});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_TRUE(QString::fromLocal8Bit(run.readAllStandardOutput())
                    .endsWith(QStringLiteral("这里的默认数据库：%1\n").arg(root.filePath(QStringLiteral("data/Marquel/Tembra_Estimation.db")))));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("data"))));   // --help makes nothing
}

TEST(CommandLine, CopyDatabaseSaysWhatItCopiedOrWhyNot)
{
    TempAppFolder folder;
    const QString target = folder.filePath(QStringLiteral("copy.db"));
    const ProgramRun copied = runProgram({QStringLiteral("--copy-database"), folder.databasePath(), target});
    EXPECT_EQ(copied.status, 0) << copied.err.toStdString();
    EXPECT_EQ(copied.out, QStringLiteral("已复制 5 个表，共 1 行：%1 → %2\n").arg(folder.databasePath(), target));

    // Not twice into the same database, and not while a copy of the program holds it.
    const ProgramRun again = runProgram({QStringLiteral("--copy-database"), folder.databasePath(), target});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.startsWith(QStringLiteral("没有复制：目标数据库"))) << again.err.toStdString();
    QLockFile inUse(folder.databasePath() + QStringLiteral(".lock"));
    ASSERT_TRUE(inUse.tryLock(0));
    const ProgramRun held = runProgram({QStringLiteral("--copy-database"), folder.databasePath(), folder.filePath(QStringLiteral("other.db"))});
    EXPECT_EQ(held.status, 1);
    EXPECT_TRUE(held.err.contains(QStringLiteral("另一个正在运行的 Marquel"))) << held.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("other.db"))));

    const ProgramRun half = runProgram({QStringLiteral("--copy-database"), folder.databasePath()});
    EXPECT_EQ(half.status, 2);
}

TEST(CommandLine, AnAddressThatCannotBeReadNeverPrintsItsPassword)
{
    TempAppFolder folder;
    for (const QString& address : {QStringLiteral("postgresql://u:s3cret-pw@localhost:99999/db"),
                                   QStringLiteral("postgresql://u:s3cret-pw@[::1/db"),
                                   QStringLiteral("postgresql://u:s3cret%zz@localhost/db")}) {
        const ProgramRun copy = runProgram({QStringLiteral("--copy-database"), folder.databasePath(), address});
        EXPECT_EQ(copy.status, 1) << address.toStdString();
        EXPECT_TRUE(copy.err.startsWith(QStringLiteral("没有复制：无法连接数据库服务器"))) << copy.err.toStdString();
        EXPECT_FALSE((copy.out + copy.err).contains(QStringLiteral("s3cret"))) << copy.err.toStdString();
    }
}

} // namespace
