// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's bools: what a stored text means, the registered
// defaults for missing keys, and that only a set value is ever written.
#include "TarvexUserDefaults.h"

#include "TarvexLanguage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The variable is looked up at each call, so the path follows a test that points XDG_CONFIG_HOME
// elsewhere, as OwnSettingsFolder does.
QString SettingsFile()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/kesmor/kesmor.conf";
}

class UserDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QSettings objects on the same file share their values within a process, so they are
        // cleared through one as well as on disk.
        QSettings theSettings(QSettings::NativeFormat, QSettings::UserScope, "kesmor", "kesmor");
        theSettings.clear();
        theSettings.sync();
        // A cleared file may still exist, and a test below expects none until the first set.
        QFile::remove(SettingsFile());
    }
    // Stores the text through QSettings rather than the functions under test, so their reading is
    // tested apart from their writing. The sync puts it on disk before the next read.
    void Store(const QString &aText)
    {
        QSettings theSettings(QSettings::NativeFormat, QSettings::UserScope, "kesmor", "kesmor");
        theSettings.setValue("stored", aText);
        theSettings.sync();
    }
};

TEST_F(UserDefaults, StoredTextsReadAsBools)
{
    // Case and surrounding spaces do not count, and a number is true unless it is zero: "0.5" is
    // true, "0.0" false. Empty or unknown text is false even though the registered default is
    // true, so the default answers for a missing key only.
    const struct {
        const char *itsText;
        bool itsValue;
    } theCases[] = {{"true", true}, {"TRUE", true}, {"yes", true}, {"Yes", true}, {"1", true},
        {"2", true}, {"0.5", true}, {" true ", true}, {"false", false}, {"no", false}, {"0", false},
        {"0.0", false}, {"", false}, {"maybe", false}};
    RegisterUserDefaultBool(u"stored", true);  // a stored value wins over the default
    for (const auto &c : theCases) {
        Store(c.itsText);
        EXPECT_EQ(GetUserPrefBool(u"stored"), c.itsValue) << "\"" << c.itsText << "\"";
    }
}

TEST_F(UserDefaults, AMissingKeyGivesItsRegisteredDefaultAndRegisteringWritesNothing)
{
    EXPECT_FALSE(GetUserPrefBool(u"never registered"));
    EXPECT_FALSE(GetUserPrefBool(nullptr));
    RegisterUserDefaultBool(u"on by default", true);
    RegisterUserDefaultBool(u"off by default", false);
    EXPECT_TRUE(GetUserPrefBool(u"on by default"));
    EXPECT_FALSE(GetUserPrefBool(u"off by default"));
    EXPECT_FALSE(QFileInfo::exists(SettingsFile()));

    // Each set stores the opposite of the registered default, so the default cannot pass for the
    // value read back.
    SetUserPrefBool(u"on by default", false);
    EXPECT_TRUE(QFileInfo::exists(SettingsFile()));
    EXPECT_FALSE(GetUserPrefBool(u"on by default"));
    SetUserPrefBool(u"off by default", true);
    EXPECT_TRUE(GetUserPrefBool(u"off by default"));
}

TEST_F(UserDefaults, ALineTypedIntoTheFileIsRead)
{
    // As the help page tells a player to turn the sound off.
    QDir().mkpath(QFileInfo(SettingsFile()).path());
    QFile theFile(SettingsFile());
    ASSERT_TRUE(theFile.open(QIODevice::WriteOnly));
    // QSettings keeps keys without a group under [General] and writes a space in a key as %20. The
    // plain space a player types has to be understood too.
    theFile.write("[General]\nsound effects=false\n");
    theFile.close();
    RegisterUserDefaultBool(u"sound effects", true);
    EXPECT_FALSE(GetUserPrefBool(u"sound effects"));
}

// A settings folder of its own for each test, so that each is a first run.
class OwnSettingsFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // UnwritableSettings compares a message with its English text.
        SetCurrentLanguage(u"en");
        ASSERT_TRUE(itsFolder.isValid());
        itsOldHome = qEnvironmentVariable("XDG_CONFIG_HOME");
        // From here on SettingsFile(), and so file(), points into the temporary folder. TearDown
        // puts the old value back for the tests that follow in the same process.
        qputenv("XDG_CONFIG_HOME", itsFolder.path().toUtf8());
        // write() only opens the file and inotify can only watch a folder that exists, so the
        // folder is made here.
        ASSERT_TRUE(QDir().mkpath(itsFolder.path() + "/kesmor"));
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", itsOldHome.toUtf8());
        SetCurrentLanguage(u"--");
    }

    QString file() const { return SettingsFile(); }
    // Puts these exact bytes in the file, without QSettings. A failed assertion here leaves only
    // this helper; the calling test goes on.
    void write(const QByteArray &aBytes)
    {
        QFile theFile(file());
        ASSERT_TRUE(theFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(theFile.write(aBytes), aBytes.size());
    }
    QByteArray contents() const
    {
        QFile theFile(file());
        return theFile.open(QIODevice::ReadOnly) ? theFile.readAll() : QByteArray("(none)");
    }

    QTemporaryDir itsFolder;
    QString itsOldHome;
};

// How often the settings file is opened: inotify watches its folder.
class Opens {
public:
    // Without IN_NONBLOCK the last read in of() would wait for another event instead of ending the
    // loop.
    explicit Opens(const QString &aFolder)
        : itsFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (itsFd >= 0)
            inotify_add_watch(itsFd, QFile::encodeName(aFolder).constData(), IN_OPEN);
    }
    ~Opens() { close(itsFd); }
    // Counts the opens since the last call and empties the queue, other files' events included. A
    // call whose result is ignored therefore starts a new count.
    int of(const char *aName)
    {
        int theCount = 0;
        alignas(inotify_event) char theBuffer[4096];
        ssize_t n;
        while ((n = read(itsFd, theBuffer, sizeof theBuffer)) > 0)
            for (char *p = theBuffer; p < theBuffer + n;) {
                const inotify_event *e = reinterpret_cast<const inotify_event *>(p);
                // The kernel pads names with null bytes, so the comparison ends at the first one;
                // len covers the padding, which the step to the next event needs.
                theCount += e->len > 0 && std::string(e->name) == aName;
                p += sizeof(inotify_event) + e->len;
            }
        return theCount;
    }
    int itsFd;
};

// A file of settings and a comment that makes it as large as aSize.
QByteArray SettingsOfSize(const QByteArray &aSettings, qsizetype aSize)
{
    QByteArray theBytes = aSettings;
    // One line is 100 bytes. For 1000000 bytes, 30 bytes of settings take 9999 lines, which makes
    // 999930; the last 70 bytes are 69 semicolons and a newline.
    QByteArray theLine = "; " + QByteArray(97, 'x') + "\n";
    while (theBytes.size() + theLine.size() <= aSize)
        theBytes += theLine;
    return theBytes + QByteArray(aSize - theBytes.size() - 1, ';') + "\n";
}

// Near the largest size read, where a parse costs most.
TEST_F(OwnSettingsFolder, TheFileIsReadOnceAndAgainOnlyWhenItChanges)
{
    write(SettingsOfSize("[General]\nsound effects=false\n", 1000000));
    RegisterUserDefaultBool(u"sound effects", true);
    Opens theOpens(itsFolder.path() + "/kesmor");
    ASSERT_GE(theOpens.itsFd, 0);
    for (int i = 0; i < 50; i++) {
        EXPECT_FALSE(GetUserPrefBool(u"sound effects"));
        // This key is not in the file: looking for it in vain must not cause another read either.
        EXPECT_FALSE(GetUserPrefRect(u"window geometry").isValid());
    }
    // A hundred lookups may open the file once at most. The file was written before the watch
    // began, so that open is not among them.
    EXPECT_LE(theOpens.of("kesmor.conf"), 1);

    // Typed in by the player while the game runs.
    write(SettingsOfSize("[General]\nsound effects=true\n", 1000000));
    // Drops the open that write() itself made. The new file has the same 1000000 bytes as the old
    // one, so its size does not give the change away.
    theOpens.of("kesmor.conf");
    EXPECT_TRUE(GetUserPrefBool(u"sound effects"));
    for (int i = 0; i < 50; i++)
        EXPECT_TRUE(GetUserPrefBool(u"sound effects"));
    EXPECT_LE(theOpens.of("kesmor.conf"), 1);

    // What the game writes itself is not read back from the file.
    SetUserPrefRect(u"window geometry", QRect(10, 20, 300, 400));
    // Drops whatever opens the save needed; only those of the lookups below count.
    theOpens.of("kesmor.conf");
    for (int i = 0; i < 50; i++)
        EXPECT_EQ(GetUserPrefRect(u"window geometry"), QRect(10, 20, 300, 400));
    EXPECT_TRUE(GetUserPrefBool(u"sound effects"));
    EXPECT_EQ(theOpens.of("kesmor.conf"), 0);
}

struct SizeCase {
    const char *itsName;
    qint64 itsSize;
    bool itsIsRead;  // else it is damaged: the defaults answer
};

// GoogleTest finds this overload by the type of the parameter and prints the name instead of the
// raw bytes.
void PrintTo(const SizeCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

// Only the parameter interface is added, since TestWithParam would bring in a second Test base.
class FileOfSize : public OwnSettingsFolder, public ::testing::WithParamInterface<SizeCase> { };

TEST_P(FileOfSize, IsReadOnlyUpTo1MiBAndALargerOneIsReplacedAtTheFirstSet)
{
    // A real settings file padded with comment lines to the size.
    QByteArray theBytes = SettingsOfSize("[General]\nsound effects=false\n", GetParam().itsSize);
    // The limit is tested to the byte, so the padding has to be exact.
    ASSERT_EQ(theBytes.size(), GetParam().itsSize);
    write(theBytes);
    RegisterUserDefaultBool(u"sound effects", true);
    RegisterUserDefaultBool(u"colour-blind palette", false);

    // The file says false and the default says true, so the answer tells which of the two was
    // used.
    EXPECT_EQ(GetUserPrefBool(u"sound effects"), !GetParam().itsIsRead);
    EXPECT_EQ(contents(), theBytes);  // reading never writes

    SetUserPrefBool(u"colour-blind palette", true);
    EXPECT_TRUE(GetUserPrefBool(u"colour-blind palette"));
    // A file that was read keeps its other setting through the save; for one that was not, the
    // default still answers.
    EXPECT_EQ(GetUserPrefBool(u"sound effects"), !GetParam().itsIsRead);
    // Read with QSettings, to show that the value reached the disk and not just the game's memory.
    QSettings theFile(file(), QSettings::IniFormat);
    EXPECT_TRUE(theFile.value("colour-blind palette").toBool());
    if (!GetParam().itsIsRead) {
        // Two padding lines alone would take 200 bytes, so nothing much of the old content can be
        // left.
        EXPECT_LT(QFileInfo(file()).size(), 200);
    }
}

// The limit is inclusive: 1048576 bytes are read, 1048577 are not.
INSTANTIATE_TEST_SUITE_P(Sizes, FileOfSize,
    ::testing::Values(SizeCase {"Of1MiB", 1 << 20, true},
        SizeCase {"OneByteLarger", (1 << 20) + 1, false}, SizeCase {"Of47MB", 47 << 20, false}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

struct UnwritableCase {
    const char *itsName;
    // Makes the settings unwritable; the settings folder exists and holds
    // the old file.
    void (*itsBreak)(const QString &aFolder);
    // Has to put the old file back under its own name, because the test looks at it and its folder
    // afterwards.
    void (*itsRepair)(const QString &aFolder);
    bool itsOldFileStays;
};

void PrintTo(const UnwritableCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class UnwritableSettings : public OwnSettingsFolder,
                           public ::testing::WithParamInterface<UnwritableCase> { };

TEST_P(UnwritableSettings, SayOnceThatTheSettingIsNotKeptAndLeaveTheFileThere)
{
    // Damaged too, as QSettings reads it: it reads what it can.
    const QByteArray theOld("[General]\nsound effects=false\nnot a setting\n");
    write(theOld);
    RegisterUserDefaultBool(u"sound effects", true);
    EXPECT_FALSE(GetUserPrefBool(u"sound effects"));

    // Standard error into a pipe, which no limit on file sizes touches.
    int thePipe[2];
    // With O_NONBLOCK neither a full pipe nor an empty one can hang the test.
    ASSERT_EQ(pipe2(thePipe, O_NONBLOCK | O_CLOEXEC), 0);
    int theStandardError = dup(2);
    // No assertion stands between the break and the repair: a fatal one would return with standard
    // error redirected and the settings still broken.
    GetParam().itsBreak(itsFolder.path());
    dup2(thePipe[1], 2);
    // Three saves fail, for two keys and both kinds of value, yet the message may come only once.
    SetUserPrefBool(u"sound effects", true);
    SetUserPrefRect(u"window geometry", QRect(1, 2, 300, 400));
    SetUserPrefBool(u"sound effects", false);
    dup2(theStandardError, 2);
    GetParam().itsRepair(itsFolder.path());
    close(theStandardError);
    close(thePipe[1]);
    std::string theErrors;
    char theBuffer[4096];
    for (ssize_t n; (n = read(thePipe[0], theBuffer, sizeof theBuffer)) > 0;)
        theErrors.append(theBuffer, size_t(n));
    close(thePipe[0]);

    const std::string theLine = "Kesmor\nKesmor could not save its settings. What you changed "
                                "lasts only until Kesmor quits. The settings file:\n"
        + file().toStdString() + "\n";
    size_t theFirst = theErrors.find(theLine);
    EXPECT_NE(theFirst, std::string::npos) << theErrors;
    // If the first search found nothing, npos + 1 wraps to 0 and this one searches the whole text
    // again, so only the check above fails.
    EXPECT_EQ(theErrors.find(theLine, theFirst + 1), std::string::npos) << theErrors;
    if (GetParam().itsOldFileStays) {
        EXPECT_EQ(contents(), theOld);
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show.
    EXPECT_EQ(QDir(itsFolder.path() + "/kesmor").entryList(QDir::Files | QDir::Hidden),
        QStringList {"kesmor.conf"})
        << "a file left beside the settings";
}

// Writing more than a byte fails as on a full disk, for root too.
void LimitFileSize(const QString &)
{
    // A write past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error instead.
    signal(SIGXFSZ, SIG_IGN);
    rlimit theLimit;
    getrlimit(RLIMIT_FSIZE, &theLimit);
    // Only the soft limit is lowered: raising it again up to the hard one needs no privileges.
    theLimit.rlim_cur = 1;
    setrlimit(RLIMIT_FSIZE, &theLimit);
}

void UnlimitFileSize(const QString &)
{
    rlimit theLimit;
    getrlimit(RLIMIT_FSIZE, &theLimit);
    theLimit.rlim_cur = theLimit.rlim_max;
    // The limit goes up before the signal gets its default action back, so no write in between can
    // end the process.
    setrlimit(RLIMIT_FSIZE, &theLimit);
    signal(SIGXFSZ, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Settings, UnwritableSettings,
    ::testing::Values(UnwritableCase {"OnAFullDisk", LimitFileSize, UnlimitFileSize, true},
        // No folder can be made there, even by root.
        UnwritableCase {"WithAFileInPlaceOfTheFolder",
            [](const QString &aFolder) {
                QDir(aFolder).rename("kesmor", "kept");
                QFile theFile(aFolder + "/kesmor");
                theFile.open(QIODevice::WriteOnly);
            },
            [](const QString &aFolder) {
                // The name has to be free before the folder can take it back.
                QFile::remove(aFolder + "/kesmor");
                QDir(aFolder).rename("kept", "kesmor");
            },
            true},
        UnwritableCase {"WithAFolderInPlaceOfTheFile",
            [](const QString &aFolder) {
                // The old file is kept outside the settings folder, where the listing of leftovers
                // does not look.
                QFile::rename(aFolder + "/kesmor/kesmor.conf", aFolder + "/kept.conf");
                QDir().mkpath(aFolder + "/kesmor/kesmor.conf");
            },
            [](const QString &aFolder) {
                // rmdir removes only an empty folder, and QFile::rename does not replace an
                // existing one, so anything left inside would make the test's checks fail.
                QDir().rmdir(aFolder + "/kesmor/kesmor.conf");
                QFile::rename(aFolder + "/kept.conf", aFolder + "/kesmor/kesmor.conf");
            },
            true}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

}  // namespace

// Counts (the best times' milliseconds): a whole number of zero or more, or
// none; anything else stored reads as none.
TEST_F(UserDefaults, StoredTextsReadAsCountsOrNone)
{
    // Here -1 stands for none. 9000000000 does not fit in 32 bits, and "12abc" is refused whole
    // rather than read as 12.
    const struct {
        const char *itsText;
        long long itsValue;
    } theCases[] = {{"0", 0}, {"65300", 65300}, {" 42 ", 42}, {"9000000000", 9000000000LL},
        {"-5", -1}, {"-0.5", -1}, {"1.5", -1}, {"1:05", -1}, {"", -1}, {"abc", -1}, {"12abc", -1}};
    for (const auto &c : theCases) {
        Store(c.itsText);
        EXPECT_EQ(GetUserPrefCount(u"stored"), c.itsValue) << "\"" << c.itsText << "\"";
    }
    EXPECT_EQ(GetUserPrefCount(u"never stored"), -1);
    EXPECT_EQ(GetUserPrefCount(nullptr), -1);
}

TEST_F(UserDefaults, ACountIsWrittenAsAWholeNumberAndANegativeOneRemovesItsKey)
{
    SetUserPrefCount(u"best", 65300);
    EXPECT_EQ(GetUserPrefCount(u"best"), 65300);
    QFile theFile(SettingsFile());
    ASSERT_TRUE(theFile.open(QIODevice::ReadOnly));
    // The newline in the search rules out a longer number or a fraction such as 65300.0.
    EXPECT_TRUE(theFile.readAll().contains("best=65300\n"));
    theFile.close();
    // A second key, to show that removing one leaves the others in place.
    SetUserPrefBool(u"other", true);
    SetUserPrefCount(u"best", -1);
    EXPECT_EQ(GetUserPrefCount(u"best"), -1);
    // A stored -1 would read as none as well, so the file itself is searched for the key.
    EXPECT_FALSE(QSettings(SettingsFile(), QSettings::IniFormat).contains("best"));
    EXPECT_TRUE(GetUserPrefBool(u"other"));
}
