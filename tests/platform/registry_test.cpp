// Registry: keys and values of each type written and read back under the
// machine root, with the Windows size answers, enumeration order, access rules
// and persistence across a restart of the stand-in.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

// Drives the registry calls, wide and ANSI, against hives kept as files under the machine root and
// compares the error codes, sizes and data with what Windows answers. Each test starts as an
// administrator, because machine keys refuse writes from other users, and makes its keys through
// Create, whose handles the test has to close. Tests of rights switch the identity halfway, and
// tests of persistence reset the platform and set the identity again. The last two change the hive
// file behind the registry's back to see that neither old data nor an empty hive is used in its
// place.
class Registry : public MachineRootTest {
protected:
    void SetUp() override {
        MachineRootTest::SetUp();
        QvexSetIdentity(true, u"admin");
    }
    // Opens the key if it exists and makes it otherwise; disposition tells which. A failure is
    // reported as a failed expectation and gives null. The caller closes the key.
    HKEY Create(HKEY root, LPCWSTR path, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition),
                  LONG(ERROR_SUCCESS));
        return key;
    }
};

// RegSetValueExW takes its data as bytes whatever the type; null passes through for a value
// without data.
const BYTE* Bytes(const void* data) {
    return static_cast<const BYTE*>(data);
}

TEST_F(Registry, ValuesOfEachTypeRoundTrip) {
    DWORD disposition = 0;
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\VORNA\\QvexDrv", &disposition);
    // None of the path existed, so the parent keys were made along with the last one.
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    const WCHAR text[] = u"C:\\_qvex";
    // Two texts, each with its terminator, and the literal's own null as the end of the list: six
    // characters, 12 bytes.
    const WCHAR multi[] = u"a\0bc\0";
    // Four different bytes, so a change of their order would show.
    DWORD number = 0x01020304;
    // The zero in the middle shows that binary data is not cut there as a text would be.
    BYTE blob[3] = {9, 0, 7};
    struct {
        const WCHAR* name;
        DWORD type;
        const void* data;
        // Counted in bytes and with the terminator: %SystemRoot% has 12 characters, so 13 times 2
        // gives 26.
        DWORD size;
    } cases[] = {{u"_QVEXDirectory", REG_SZ, text, sizeof text},
                 {u"Expand", REG_EXPAND_SZ, u"%SystemRoot%", 26},
                 {u"Multi", REG_MULTI_SZ, multi, sizeof multi},
                 {u"VERSION", REG_DWORD, &number, 4},
                 {u"Blob", REG_BINARY, blob, 3},
                 {u"Empty", REG_BINARY, nullptr, 0}};
    for (auto& c : cases) EXPECT_EQ(RegSetValueExW(key, c.name, 0, c.type, Bytes(c.data), c.size), LONG(ERROR_SUCCESS));
    EXPECT_EQ(RegCloseKey(key), LONG(ERROR_SUCCESS));

    HKEY reader = nullptr;
    // Opened in a different case than it was created, and for reading only, which matters for the
    // refused write further down.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\vorna\\QVEXDRV", 0, KEY_READ, &reader),
              LONG(ERROR_SUCCESS));
    for (auto& c : cases) {
        BYTE data[64];
        // size goes in as the room in the buffer and comes out as the size of the data, so it is
        // set anew for each value.
        DWORD type = 99, size = sizeof data;
        EXPECT_EQ(RegQueryValueExW(reader, c.name, nullptr, &type, data, &size), LONG(ERROR_SUCCESS));
        EXPECT_EQ(type, c.type);
        // Has to stop here on a mismatch, or the comparison below could run past the shorter data.
        ASSERT_EQ(size, c.size);
        // The empty value has a null data pointer, which memcmp must not be given.
        if (c.size) {
            EXPECT_EQ(std::memcmp(data, c.data, c.size), 0);
        }
    }
    // The ANSI form answers texts in the ANSI page.
    char ansi[16];
    DWORD size = sizeof ansi, type = 0;
    EXPECT_EQ(RegQueryValueExA(reader, "_qvexdirectory", nullptr, &type, reinterpret_cast<BYTE*>(ansi), &size),
              LONG(ERROR_SUCCESS));
    // Eight characters and a terminator at one byte each; the stored wide text takes 18.
    EXPECT_EQ(size, 9u);
    EXPECT_STREQ(ansi, "C:\\_qvex");
    // With every output null the call only asks whether the value exists.
    EXPECT_EQ(RegQueryValueExW(reader, u"Missing", nullptr, nullptr, nullptr, nullptr), LONG(ERROR_FILE_NOT_FOUND));
    // The user is an administrator, but the handle was opened with KEY_READ, and the handle's
    // access decides.
    EXPECT_EQ(RegSetValueExW(reader, u"x", 0, REG_DWORD, Bytes(&number), 4), LONG(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegCloseKey(reader), LONG(ERROR_SUCCESS));
    // Closing a handle twice is reported, and the count below shows that neither key stayed open.
    EXPECT_EQ(RegCloseKey(reader), LONG(ERROR_INVALID_HANDLE));
    EXPECT_EQ(QvexOpenHandleCount(), 0u);
}

TEST_F(Registry, SmallBuffersAnswerMoreDataWithTheNeededSize) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\VORNA\\DRIVER\\SETTINGS");
    const WCHAR text[] = u"longer than four";
    ASSERT_EQ(RegSetValueExW(key, u"VERSION", 0, REG_SZ, Bytes(text), sizeof text), LONG(ERROR_SUCCESS));
    // Acts like a reader that expects a 4-byte number and meets a text of 17 characters, 34 bytes.
    DWORD value = 0, size = 4, type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"version", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              LONG(ERROR_MORE_DATA));
    // The needed size replaces the 4, and the type is filled in too, so the caller can tell what
    // it met and try again with enough room.
    EXPECT_EQ(size, DWORD(sizeof text));
    EXPECT_EQ(type, DWORD(REG_SZ));
    size = 0;
    // Without a buffer the call is a question for the size and succeeds, although the size passed
    // in is 0.
    EXPECT_EQ(RegQueryValueExW(key, u"VERSION", nullptr, nullptr, nullptr, &size), LONG(ERROR_SUCCESS));
    EXPECT_EQ(size, DWORD(sizeof text));
    BYTE data[4];
    // A buffer without a size leaves its room unknown, so the call is refused.
    EXPECT_EQ(RegQueryValueExW(key, u"VERSION", nullptr, nullptr, data, nullptr), LONG(ERROR_INVALID_PARAMETER));
    RegCloseKey(key);
}

TEST_F(Registry, EmptyAndCutTextsReadAsEmptyAnsiTexts) {
    // A text value of no bytes, or of one byte (no whole character), which any
    // program may store, reads through the ANSI form as an empty text.
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\QvexPlugins\\iQVEXFilter\\com.vorna.a");
    const BYTE one = 'x';
    ASSERT_EQ(RegSetValueExW(key, u"Name", 0, REG_SZ, nullptr, 0), LONG(ERROR_SUCCESS));
    // One byte is half a wide character, so nothing in it can be converted.
    ASSERT_EQ(RegSetValueExW(key, u"InstallPath", 0, REG_EXPAND_SZ, &one, 1), LONG(ERROR_SUCCESS));
    for (const char* name : {"Name", "InstallPath"}) {
        char ansi[8] = {'#'};
        DWORD size = sizeof ansi;
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(ansi), &size),
                  LONG(ERROR_SUCCESS)) << name;
        // Zero bytes, so not even a terminator is counted.
        EXPECT_EQ(size, 0u) << name;
        // A start value other than 0, to show that the size query really writes its answer.
        size = 99;
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size), LONG(ERROR_SUCCESS)) << name;
        EXPECT_EQ(size, 0u) << name;
    }
    RegCloseKey(key);
}

TEST_F(Registry, EnumerationListsSubkeysByNameAndValuesInOrder) {
    HKEY kind = Create(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\QvexPlugins\\UIControl");
    // Made out of alphabetical order on purpose, since the enumeration below has to list them by
    // name. Each handle is closed at once.
    for (const WCHAR* id : {u"zeta", u"Alpha", u"mid"}) RegCloseKey(Create(kind, id));
    DWORD one = 1;
    // Second is set before First; unlike the subkeys, values are listed in the order they were
    // added.
    RegSetValueExW(kind, u"Second", 0, REG_DWORD, Bytes(&one), 4);
    RegSetValueExW(kind, u"First", 0, REG_SZ, Bytes(u"x"), 4);

    DWORD subKeys = 0, values = 0, longest = 0;
    EXPECT_EQ(RegQueryInfoKeyW(kind, nullptr, nullptr, nullptr, &subKeys, &longest, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(values, 2u);
    // The longest subkey name, "Alpha", counted in characters without the terminator.
    EXPECT_EQ(longest, 5u);

    std::vector<std::u16string> names;
    WCHAR name[8];
    DWORD index = 0, size = 8;
    LONG result;
    while ((result = RegEnumKeyExW(kind, index, name, &size, nullptr, nullptr, nullptr, nullptr)) == ERROR_SUCCESS) {
        names.emplace_back(name, size);
        ++index;
        // The call leaves the length of the name in size, so the room has to be restored. After
        // "mid" it would be 3, and "zeta" would then fail with ERROR_MORE_DATA and end the loop
        // early.
        size = 8;
    }
    // The loop stops on any error, so this makes sure it was the end of the list.
    EXPECT_EQ(result, LONG(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"mid", u"zeta"}));
    size = 5;  // "Alpha" needs 6 with its terminator
    EXPECT_EQ(RegEnumKeyExW(kind, 0, name, &size, nullptr, nullptr, nullptr, nullptr), LONG(ERROR_MORE_DATA));

    char ansiName[8];
    size = 8;
    // The ANSI form uses the same order: index 2 is the last of the three names.
    EXPECT_EQ(RegEnumKeyExA(kind, 2, ansiName, &size, nullptr, nullptr, nullptr, nullptr), LONG(ERROR_SUCCESS));
    EXPECT_STREQ(ansiName, "zeta");

    DWORD type = 0, dataSize = 4, data = 0;
    size = 8;
    EXPECT_EQ(RegEnumValueW(kind, 0, name, &size, nullptr, &type, reinterpret_cast<BYTE*>(&data), &dataSize),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(std::u16string(name, size), u"Second");
    EXPECT_EQ(data, 1u);
    size = 8;
    // The value First holds one letter and a terminator, 4 bytes, so room for 2 is too little and
    // the needed 4 is reported.
    dataSize = 2;
    EXPECT_EQ(RegEnumValueW(kind, 1, name, &size, nullptr, &type, reinterpret_cast<BYTE*>(&data), &dataSize),
              LONG(ERROR_MORE_DATA));
    EXPECT_EQ(dataSize, 4u);
    size = 8;
    EXPECT_EQ(RegEnumValueW(kind, 2, name, &size, nullptr, nullptr, nullptr, nullptr), LONG(ERROR_NO_MORE_ITEMS));
    RegCloseKey(kind);
}

TEST_F(Registry, NamesCompareWithoutCaseAndKeepTheirSpelling) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\Relay Printer Driver");
    DWORD one = 1, two = 2, disposition = 0;
    RegSetValueExW(key, u"HXBIDI_FLG", 0, REG_DWORD, Bytes(&one), 4);
    // Names the value set one line above in another case, so it changes that value and adds no
    // second one.
    RegSetValueExW(key, u"hxbidi_flg", 0, REG_DWORD, Bytes(&two), 4);
    RegCloseKey(key);
    key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\vorna\\RELAY printer DRIVER", &disposition);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    WCHAR name[16];
    DWORD size = 16, value = 0, dataSize = 4;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &size, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &dataSize),
              LONG(ERROR_SUCCESS));
    // The spelling of the first write stays while the data is that of the second.
    EXPECT_EQ(std::u16string(name), u"HXBIDI_FLG");
    EXPECT_EQ(value, 2u);
    RegCloseKey(key);

    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, u"software", &software), LONG(ERROR_SUCCESS));
    // The earlier call left the length of a value name in size, so the room is set again.
    size = 16;
    EXPECT_EQ(RegEnumKeyExW(software, 0, name, &size, nullptr, nullptr, nullptr, nullptr), LONG(ERROR_SUCCESS));
    // The key keeps the spelling it was created with, although it was later opened as "vorna".
    EXPECT_EQ(std::u16string(name), u"VORNA");
    RegCloseKey(software);
}

TEST_F(Registry, KeysPersistAcrossARestartOfTheStandIn) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\ToolMosaic\\Preview");
    DWORD version = 3;
    RegSetValueExW(key, u"VERSION", 0, REG_DWORD, Bytes(&version), 4);
    // A key with no values and no subkeys has to survive the restart too.
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Empty"));
    RegCloseKey(key);
    QvexResetPlatform();
    // The same user name as before is needed: the current-user key below lives in that user's own
    // hive.
    QvexSetIdentity(true, u"admin");

    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\ToolMosaic\\Preview", 0, KEY_READ, &again),
              LONG(ERROR_SUCCESS));
    DWORD value = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(again, u"VERSION", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(value, 3u);
    RegCloseKey(again);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Empty", 0, KEY_READ, &again), LONG(ERROR_SUCCESS));
    RegCloseKey(again);
    // Another user has a current-user hive of their own.
    QvexSetIdentity(false, u"other");
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Empty", 0, KEY_READ, &again), LONG(ERROR_FILE_NOT_FOUND));
}

TEST_F(Registry, MachineKeysAreReadOnlyWithoutAdministratorRights) {
    // Made while still an administrator, as the user set next could not create it.
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\QvexPlugins\\SigilUI\\id"));
    QvexSetIdentity(false, u"user");
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\QvexPlugins\\SigilUI", 0, KEY_ALL_ACCESS, &key),
              LONG(ERROR_ACCESS_DENIED));
    // Asking for KEY_READ does not help, because making a key is itself a write to the machine
    // hive.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\VORNA\\New", 0, nullptr, 0, KEY_READ, nullptr, &key,
                              nullptr),
              LONG(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\QvexPlugins\\SigilUI\\id"),
              LONG(ERROR_ACCESS_DENIED));
    DWORD one = 1;
    // A predefined root can be used as a key without opening it, and the same rights apply to it.
    EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, u"x", 0, REG_DWORD, Bytes(&one), 4), LONG(ERROR_ACCESS_DENIED));

    // Reading works, and the legacy open gives what the caller may have: read access.
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\VORNA\\QvexPlugins\\SigilUI", &key), LONG(ERROR_SUCCESS));
    DWORD subKeys = 0;
    EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(subKeys, 1u);
    EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_DWORD, Bytes(&one), 4), LONG(ERROR_ACCESS_DENIED));
    RegCloseKey(key);

    // The user's own keys stay writable.
    HKEY user = Create(HKEY_CURRENT_USER, u"Software\\VORNA");
    // Written as 4 ANSI bytes but stored wide, so the read below gets 4 characters, 8 bytes.
    EXPECT_EQ(RegSetValueExA(user, "Name", 0, REG_SZ, Bytes("abc"), 4), LONG(ERROR_SUCCESS));
    WCHAR wide[8];
    DWORD size = sizeof wide;
    EXPECT_EQ(RegQueryValueExW(user, u"Name", nullptr, nullptr, reinterpret_cast<BYTE*>(wide), &size),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::u16string(wide), u"abc");
    RegCloseKey(user);
}

TEST_F(Registry, DeniedKeysRefuseEveryOpen) {
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\QvexPlugins\\UIControl"));
    // The path names its root in words and is matched without case. The refusal holds for an
    // administrator as well.
    QvexDenyRegistryAccess(u"HKEY_LOCAL_MACHINE\\software\\vorna\\QvexPlugins\\UIControl", true);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\QvexPlugins\\UIControl", 0, KEY_READ, &key),
              LONG(ERROR_ACCESS_DENIED));
    // Lifting the refusal gives the key back as it was, here spelled in another case than when it
    // was set.
    QvexDenyRegistryAccess(u"HKEY_LOCAL_MACHINE\\Software\\VORNA\\QvexPlugins\\UIControl", false);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\QvexPlugins\\UIControl", 0, KEY_READ, &key),
              LONG(ERROR_SUCCESS));
    RegCloseKey(key);
    QvexDenyRegistryAccess(u"HKEY_LOCAL_MACHINE\\Software\\VORNA", true);
    // The identity is set again after the reset, so the open that follows runs as an administrator
    // with the refusal gone.
    QvexResetPlatform();  // drops the refusal
    QvexSetIdentity(true, u"admin");
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\VORNA", 0, KEY_READ, &key), LONG(ERROR_SUCCESS));
    RegCloseKey(key);
}

TEST_F(Registry, DeletesFollowTheWindowsRules) {
    HKEY parent = Create(HKEY_LOCAL_MACHINE, u"Software\\Test");
    // The path is relative to an open key here, so this makes Software\Test\Child.
    HKEY child = Create(parent, u"Child");
    DWORD one = 1;
    RegSetValueExW(child, u"v", 0, REG_DWORD, Bytes(&one), 4);
    EXPECT_EQ(RegDeleteValueW(child, u"V"), LONG(ERROR_SUCCESS));
    // The value went with the line above, and the ANSI form sees the same key.
    EXPECT_EQ(RegDeleteValueA(child, "v"), LONG(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Test"), LONG(ERROR_ACCESS_DENIED));  // has a subkey
    EXPECT_EQ(RegDeleteKeyW(parent, u"missing"), LONG(ERROR_FILE_NOT_FOUND));
    // The key can be deleted while child is still open on it; that handle then outlives its key.
    EXPECT_EQ(RegDeleteKeyW(parent, u"CHILD"), LONG(ERROR_SUCCESS));
    // A handle to a deleted key answers that its key is gone.
    EXPECT_EQ(RegSetValueExW(child, u"v", 0, REG_DWORD, Bytes(&one), 4), LONG(ERROR_KEY_DELETED));
    // With the subkey gone the delete goes through, even though parent is still open.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Test"), LONG(ERROR_SUCCESS));
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test", 0, KEY_READ, &key), LONG(ERROR_FILE_NOT_FOUND));
    // Handles to deleted keys still have to be closed, or the count below would not be 0.
    RegCloseKey(child);
    RegCloseKey(parent);
    EXPECT_EQ(QvexOpenHandleCount(), 0u);
}

// A hive read once is kept between calls; a change by anyone else must still show at
// once: the file edited in place at the same size within the same clock tick, after
// the clock moved on, a change made by another process, and the file removed.
TEST_F(Registry, KeptHivesGiveWayToOtherWriters) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\Kept");
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(key, u"N", 0, REG_DWORD, Bytes(&one), 4), LONG(ERROR_SUCCESS));
    // Gives the value N, or 0xFFFFFFFF if it cannot be read; the test never writes that number, so
    // the two cannot be confused.
    const auto read = [&]() -> DWORD {
        DWORD value = 0, size = 4;
        return RegQueryValueExW(key, u"N", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS
                   ? value
                   : 0xFFFFFFFFu;
    };
    const std::string hive = Host(".qvex/registry/machine.reg");
    // Swaps one text in the hive file for another of the same length. A stop inside this lambda
    // leaves only the lambda, so the read after it would then fail as well.
    const auto edit = [&](const std::string& from, const std::string& to) {
        std::string text;
        {
            // The inner block closes the reading stream before the file is opened for writing.
            std::ifstream in(hive, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), to);
        // Opening for both input and output keeps the file and its size; output alone would cut it
        // to nothing first.
        std::fstream out(hive, std::ios::binary | std::ios::in | std::ios::out);
        out << text;
    };
    EXPECT_EQ(read(), 1u);
    // The number is stored as hex bytes with the lowest first, so 01000000 is 1 and 07000000 is 7.
    // Size gives no hint of the change, and the time may not either.
    edit("value=4,N,01000000", "value=4,N,07000000");  // in place, same size, same tick
    EXPECT_EQ(read(), 7u);
    // Waits until the file's times lie clearly in the past, then reads once more, so that the next
    // edit meets a hive kept in that state.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(read(), 7u);  // kept with times now older than the clock
    edit("value=4,N,07000000", "value=4,N,08000000");
    EXPECT_EQ(read(), 8u);

    // The child gets its own copy of the memory, so its write reaches the parent only through the
    // file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const DWORD five = 5;
        // _exit ends the child without running the rest of the tests or their clean-up, and the
        // exit code carries the result of the write.
        _exit(RegSetValueExW(key, u"N", 0, REG_DWORD, Bytes(&five), 4) == ERROR_SUCCESS ? 0 : 1);
    }
    int status = -1;
    // Waiting for the child makes sure its write is finished before the value is read again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read(), 5u);

    std::filesystem::remove(hive);
    // The handle is still open, but the data kept for it must not be used once the file is gone.
    EXPECT_EQ(read(), 0xFFFFFFFFu);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\Kept", 0, KEY_READ, &gone),
              LONG(ERROR_FILE_NOT_FOUND));
    RegCloseKey(key);
}

// A hive file that is there but cannot be read whole (a link planted in its place,
// a folder) answers failure to every call, and is kept as nothing: no change is made
// to an empty stand-in, so no write replaces the hive's keys with the change alone.
TEST_F(Registry, AHiveThatCannotBeReadAnswersFailureAndIsNeverReplaced) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\Held");
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(key, u"N", 0, REG_DWORD, Bytes(&one), 4), LONG(ERROR_SUCCESS));
    const std::string hive = Host(".qvex/registry/machine.reg");
    const std::string copy = Host(".qvex/registry/copy.reg");
    // Taken after the value was written, so it serves both as the target of the link and as the
    // source for putting the hive back.
    std::filesystem::copy_file(hive, copy);
    const auto text = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = text(hive);
    // The lambdas capture nothing, so they convert to plain function pointers; the paths come in
    // as arguments.
    const struct {
        const char* what;
        void (*damage)(const std::string& hive, const std::string& copy);
    } cases[] = {
        {"a link in its place", [](const std::string& h, const std::string& c) {
             std::filesystem::remove(h);
             // The link leads to a complete and valid hive, so a refusal comes from the link
             // itself and not from what is behind it.
             std::filesystem::create_symlink(c, h);
         }},
        {"a folder in its place", [](const std::string& h, const std::string&) {
             std::filesystem::remove(h);
             std::filesystem::create_directory(h);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DWORD seven = 7;
        DWORD value = 0, size = 4;
        // Reads the intact hive first, so the failures below also show that data read earlier does
        // not hide the damage.
        ASSERT_EQ(RegQueryValueExW(key, u"N", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
                  LONG(ERROR_SUCCESS));
        c.damage(hive, copy);
        // The key was opened before the damage, yet the handle gets the same failure as a new
        // open.
        EXPECT_EQ(RegQueryValueExW(key, u"N", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
                  LONG(ERROR_REGISTRY_IO_FAILED));
        HKEY other = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\Held", 0, KEY_READ, &other),
                  LONG(ERROR_REGISTRY_IO_FAILED));
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &other, nullptr),
                  LONG(ERROR_REGISTRY_IO_FAILED));
        // Seven must not reach any file; the value read after the repair is still 1.
        EXPECT_EQ(RegSetValueExW(key, u"N", 0, REG_DWORD, Bytes(&seven), 4), LONG(ERROR_REGISTRY_IO_FAILED));
        EXPECT_EQ(RegDeleteValueW(key, u"N"), LONG(ERROR_REGISTRY_IO_FAILED));
        EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\VORNA\\Held"), LONG(ERROR_REGISTRY_IO_FAILED));
        EXPECT_EQ(text(copy), before) << "the file behind the link is untouched";
        // Put back, the hive holds what it held.
        std::filesystem::remove_all(hive);
        std::filesystem::copy_file(copy, hive);
        // Cleared, so that the 1 expected below has to come from the restored file.
        value = 0;
        EXPECT_EQ(RegQueryValueExW(key, u"N", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
                  LONG(ERROR_SUCCESS));
        EXPECT_EQ(value, one);
        // The key refused earlier was neither written nor held back in memory to appear after the
        // repair.
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\New", 0, KEY_READ, &other),
                  LONG(ERROR_FILE_NOT_FOUND));
    }
    RegCloseKey(key);
}

}  // namespace
