// Forms of the stand-in spooler: the platform's built-in forms, in paper-index
// order, and the forms an administrator adds, kept for the whole machine under its
// root like the printers:
//
//   <root>/.qvex/spooler/forms    one "form=<name>,<width>,<height>,<imageable area>" line each

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "platform/spooler_store.h"
#include "platform/unicode.h"
#include "platform/winddiui.h"

namespace {

// Keeps the list of paper forms and serves it to callers. A fixed built-in table comes first, then
// user forms read back from one text file under the machine root. EnumFormsW and the duplicate
// check in AddFormW both build their list through AllForms, which reads the file again on each
// call, so no form is cached in the process. AddFormW rewrites that file under the spooler lock,
// and a successful add therefore shows up in the next enumeration.
struct BuiltinForm {
    const char16_t* name;
    LONG width, height;
};
const BuiltinForm kBuiltinForms[] = {
#include "platform/builtin_forms.inc"
};
// Position stands for the paper index: index 1 is element 0 and index 118 is element 117, so a row
// added or dropped in the table stops the build here.
static_assert(std::size(kBuiltinForms) == 118, "one built-in form per paper index 1-118");

struct Form {
    DWORD flags = FORM_USER;
    std::u16string name;
    SIZEL size{};
    RECTL imageable{};
};

// An empty answer means there is no machine root; callers test for it before using the path.
std::string FormsFile() {
    std::string root = QvexGetMachineRoot();
    return root.empty() ? std::string() : root + "/.qvex/spooler/forms";
}

// The added forms as stored; none when the file is missing.
std::vector<Form> LoadAddedForms() {
    std::vector<Form> forms;
    std::string path = FormsFile(), text;
    if (path.empty() || !QvexReadHostFile(path, &text)) return forms;
    std::istringstream in(std::move(text));
    std::vector<std::pair<std::string, std::string>> lines;
    QvexSplitStoredLines(in, &lines);
    for (const auto& [key, value] : lines) {
        if (key != "form") continue;
        size_t comma = value.find(',');
        // The first comma ends the name, so the escaped name must not contain one. A line with no
        // comma is skipped.
        if (comma == std::string::npos) continue;
        Form form;
        form.name = QvexUnescapeHostText(value.substr(0, comma));
        // Starts at zero, so a line with fewer than six numbers leaves the missing ones 0.
        LONG numbers[6] = {};
        std::istringstream rest(value.substr(comma + 1));
        for (LONG& n : numbers) {
            rest >> n;
            // Steps over the comma that stopped the number.
            rest.ignore(1);
        }
        form.size = SIZEL{numbers[0], numbers[1]};
        form.imageable = RECTL{numbers[2], numbers[3], numbers[4], numbers[5]};
        forms.push_back(std::move(form));
    }
    return forms;
}

// Every form in the order EnumFormsW gives them.
std::vector<Form> AllForms() {
    std::vector<Form> forms;
    for (const BuiltinForm& row : kBuiltinForms)
        forms.push_back(Form{FORM_BUILTIN, row.name, SIZEL{row.width, row.height}, RECTL{0, 0, row.width, row.height}});
    for (Form& added : LoadAddedForms()) forms.push_back(std::move(added));
    return forms;
}

}  // namespace

BOOL EnumFormsW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, DWORD* needed, DWORD* returned) {
    const QvexPlatformScope platformScope;
    if (needed == nullptr || returned == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *returned = 0;
    if (!QvexIsPrinterHandle(printer)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::vector<Form> forms = AllForms();
    size_t total = forms.size() * sizeof(FORM_INFO_1W);
    // The + 1 counts the terminating NUL, which is copied with the name below.
    for (const Form& form : forms) total += (form.name.size() + 1) * sizeof(WCHAR);
    *needed = static_cast<DWORD>(total);
    if (buffer == nullptr || size < total) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* rows = reinterpret_cast<FORM_INFO_1W*>(buffer);
    // Names fill downwards from `total`, not from `size`, so bytes beyond `total` stay untouched.
    // With names of 2 and 6 characters, the first takes 6 bytes at total - 6 and the second 14
    // bytes at total - 20. The last name ends up directly behind the rows.
    size_t end = total;
    for (size_t i = 0; i < forms.size(); ++i) {
        const size_t bytes = (forms[i].name.size() + 1) * sizeof(WCHAR);
        end -= bytes;
        std::memcpy(buffer + end, forms[i].name.c_str(), bytes);
        // pName points into the caller's buffer, so it is valid only as long as that buffer is.
        rows[i] = FORM_INFO_1W{forms[i].flags, reinterpret_cast<LPWSTR>(buffer + end), forms[i].size, forms[i].imageable};
    }
    *returned = static_cast<DWORD>(forms.size());
    return TRUE;
}

BOOL AddFormW(HANDLE printer, DWORD level, LPBYTE form) {
    const QvexPlatformScope platformScope;
    if (!QvexIsPrinterHandle(printer)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    const auto* info = reinterpret_cast<const FORM_INFO_1W*>(form);
    if (info == nullptr || info->pName == nullptr || info->pName[0] == 0 || info->Size.cx <= 0 || info->Size.cy <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!QvexIdentityIsAdministrator()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const std::u16string name(info->pName);
    // Held from the duplicate check through the file replacement, so that another holder of this
    // lock cannot add the same name or lose a line in between.
    QvexSpoolerLock lock;
    if (!lock.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Built-in names count as taken too, not just added ones.
    for (const Form& existing : AllForms()) {
        if (QvexNamesEqual(existing.name, name)) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
    }
    // The file is replaced as a whole: the stored text is copied unchanged and the new line goes
    // last, which keeps forms in the order they were added.
    std::ostringstream out;
    std::string path = FormsFile();
    {
        std::string text;
        if (QvexReadHostFile(path, &text)) out << text;
    }
    const RECTL& area = info->ImageableArea;
    // Field order must match LoadAddedForms. A 100000 by 150000 form with a full imageable area
    // stores 100000,150000,0,0,100000,150000 after its name.
    out << "form=" << QvexEscapeHostText(name, true) << ',' << info->Size.cx << ',' << info->Size.cy << ','
        << area.left << ',' << area.top << ',' << area.right << ',' << area.bottom << '\n';
    // The empty path is tested first, so no folder is made without a machine root; the folder is
    // the path up to its last slash.
    if (path.empty() || !QvexMakeHostFolders(path.substr(0, path.rfind('/'))) || !QvexReplaceHostFile(path, out.str())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}
