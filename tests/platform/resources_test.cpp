// Resource libraries kept as resource scripts: they load under their file name,
// LoadStringW serves their string table with the Windows buffer rules, and a file
// that is not a script does not load.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/resources.h"
#include "tests/support/machine_fixture.h"

namespace {

using Resources = MachineTest;

const char16_t kLibrary[] = u"C:\\Drivers\\QVEXUIus.DLL";

TEST_F(Resources, StringTableIsServedWithTheBufferRules) {
    ASSERT_TRUE(WriteMachineFile(kLibrary,
                                 "\xEF\xBB\xBF// a library\n#pragma code_page(65001)\n\nSTRINGTABLE\nBEGIN\n"
                                 "    30, \"Tray 2\"\n    153 \"mm\"\n    // quotes and escapes\n"
                                 "    7, \"Say \"\"Gr\xC3\xBC\xC3\x9F\"\"\\tnow\\n\"\n    65535, \"last\"\nEND\n"));
    HMODULE library = LoadLibraryW(kLibrary);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(GetProcAddress(library, "DllMain"), nullptr);

    WCHAR text[32];
    EXPECT_EQ(LoadStringW(library, 30, text, 32), 6);
    EXPECT_EQ(std::u16string(text), u"Tray 2");
    EXPECT_EQ(LoadStringW(library, 7, text, 32), 15);
    EXPECT_EQ(std::u16string(text), u"Say \"Grüß\"\tnow\n");
    EXPECT_EQ(LoadStringW(library, 65535, text, 32), 4);
    // A buffer too small takes size - 1 characters and the terminator.
    EXPECT_EQ(LoadStringW(library, 30, text, 4), 3);
    EXPECT_EQ(std::u16string(text), u"Tra");
    EXPECT_EQ(LoadStringW(library, 30, text, 1), 0);
    EXPECT_EQ(text[0], 0);
    // A missing id gives an empty text.
    EXPECT_EQ(LoadStringW(library, 31, text, 32), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(LoadStringW(library, 30, nullptr, 32), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(LoadStringW(library, 30, text, 32), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));

    HMODULE data = LoadLibraryExW(kLibrary, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(LoadStringW(data, 153, text, 32), 2);
    // A changed file is read again.
    ASSERT_TRUE(WriteMachineFile(kLibrary, "STRINGTABLE\n{\n  153, \"millimetre\"\n}\n"));
    EXPECT_EQ(LoadStringW(data, 153, text, 32), 10);
    FreeLibrary(data);
}

// The strings come from the file the library's path names now: a file put in its
// place is read, and a link put there that leaves the machine root serves nothing.
TEST_F(Resources, StringsFollowTheFileTheLibraryPathNames) {
    ASSERT_TRUE(WriteMachineFile(kLibrary, "STRINGTABLE\nBEGIN\n  1, \"first\"\nEND\n"));
    HMODULE library = LoadLibraryExW(kLibrary, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(library, nullptr);
    WCHAR text[32];
    EXPECT_EQ(LoadStringW(library, 1, text, 32), 5);

    const std::string host = HostPath(kLibrary);
    const std::string outside = std::string(::testing::TempDir()) + "qvex-resources-outside.rc";
    {
        FILE* file = std::fopen(outside.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("STRINGTABLE\nBEGIN\n  1, \"outside\"\nEND\n", file);
        std::fclose(file);
    }
    // A new file in the path's place.
    const std::string replacement = host + ".new";
    ASSERT_EQ(std::rename(host.c_str(), replacement.c_str()), 0);
    ASSERT_TRUE(WriteMachineFile(kLibrary, "STRINGTABLE\nBEGIN\n  1, \"other\"\nEND\n"));
    EXPECT_EQ(LoadStringW(library, 1, text, 32), 5);
    EXPECT_EQ(std::u16string(text), u"other");

    ASSERT_EQ(std::remove(host.c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), host.c_str()), 0);
    EXPECT_EQ(LoadStringW(library, 1, text, 32), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
    FreeLibrary(library);
    std::remove(outside.c_str());
}

TEST_F(Resources, FilesThatAreNotScriptsDoNotLoad) {
    const char* bad[] = {
        "library stand-in\n",                                  // not a script
        "STRINGTABLE\nBEGIN\n  1, \"a\"\n  1, \"b\"\nEND\n",   // an id given twice
        "STRINGTABLE\nBEGIN\n  70000, \"a\"\nEND\n",           // an id above 65535
        "STRINGTABLE\nBEGIN\n  1, \"open\nEND\n",              // an unclosed text
        "STRINGTABLE\nBEGIN\n  1, \"a\" extra\nEND\n",         // text after the string
        "STRINGTABLE\nBEGIN\n  1, \"a\\q\"\nEND\n",            // an unknown escape
        "STRINGTABLE\nBEGIN\n  1, \"a\"\n",                    // no END
        "",                                                    // no table
    };
    for (const char* script : bad) {
        ASSERT_TRUE(WriteMachineFile(kLibrary, script));
        HMODULE library = LoadLibraryW(kLibrary);
        EXPECT_EQ(library, nullptr) << script;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND)) << script;
        if (library != nullptr) FreeLibrary(library);
    }
}

TEST_F(Resources, InstalledPrintersCarryTheLanguagesOfTheResourceFolder) {
    ASSERT_TRUE(PutDriverFiles(LineoModel::Lineo520));
    for (const char16_t* name : {u"QVEXUIUS.DLL", u"QVEXUIGM.DLL"}) {
        HMODULE library = LoadLibraryW((std::u16string(kDriverFilesFolder) + u"\\" + name).c_str());
        ASSERT_NE(library, nullptr);
        WCHAR text[32];
        EXPECT_EQ(LoadStringW(library, 153, text, 32), 2);
        EXPECT_EQ(std::u16string(text), u"mm");
        FreeLibrary(library);
    }
}

}  // namespace
