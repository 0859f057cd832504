// Fuzz target: the hooks a device context takes besides its drawing, on the Lineo
// 520: DrvResetPDEV in the middle of a document, from a device context enabled
// from the printer's own settings or an application's record to one enabled from
// another application's record (outside input, as ResetDC hands it over), which
// takes over the job and, with the printer's take-over switch on, the old record
// merged with the new one's page and quality choices; DrvDitherColor with any mode
// and colour; and DrvIcmCreateColorTransform with a colour space and a destination
// profile from the input, made on the old context before the reset (and carried
// over) or on the live one, deleted again, replaced by a second one, or left for
// the disable. No call may crash, read outside the records, the colour space or
// the profile, or leak.
//
// Input: byte 0 chooses what runs (bit 0 the reset, bit 1 the dithers, bit 2 the
// transforms, bit 3 the reset before any document instead of in one, bit 4 the
// printer's take-over switch on, bit 5 the old context from a record of its own);
// a 16-bit length and that many bytes of the new record, its buffer as long as its
// size words say; with bit 5 the old record the same way (an empty one: a copy of
// the new); then the dithers' modes and colours, and per transform the colour
// space, the profile's bytes and a byte (bit 0 deleted again, bit 1 the profile
// given a header the colour system opens and the space its signature, bit 2 made
// on the old context before the reset).
//
// Coverage (libFuzzer's count over the committed corpus, the sanitizers' checks
// among the edges): DrvResetPDEV 8 of its 62 edges (2 while no document was
// started); all 9 functions of gr64/pdev/devmode_reset.cpp, MergeResetDevmode with
// records merged, refused as incompatible and refused as not of the driver's
// sizes; DrvIcmCreateColorTransform with a profile opened and refused, and
// DrvIcmDeleteColorTransform; transforms carried over by a reset and left for the
// disable, after which every handle the input opened must be closed again.
//
// Speed: each input enables two device contexts (a settings context each and a
// band bitmap) and, unless it resets before any document, starts a document twice
// (before and after the reset), each start rebuilding the job's settings from the
// printer's stored ones: about 25 inputs a second on a machine at a load of 20.
// The hooks themselves are quick.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, the CPU time of
// a run of the corpus alone taken off): 185 at a load of 20 on 8 processors (1,500
// inputs), 100 to 147 at a load of 30 (1,000 inputs, three runs), short of 300. The
// two document starts rebuild the job's settings from the stored ones, as a start
// must (23% of the time in a profile of 800 inputs: the printer-data reads 6%, the
// INI reads 5%), the enables 6%, libFuzzer's feature bookkeeping 10%; the
// sanitizer's allocation and fill of the band bitmaps and contexts and the machine's
// case-blind path lookup most of the rest.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "fuzz/graphics_library_run.h"
#include "gr64/pdev/pdev.h"
#include "platform/devmode.h"
#include "platform/eng_objects.h"
#include "platform/handles.h"
#include "platform/icm.h"
#include "platform/modules.h"

namespace {

constexpr size_t kSizeWordsEnd = 72;
using ResetPdevFn = BOOL (*)(DHPDEV, DHPDEV);
using DitherColorFn = ULONG (*)(DHPDEV, ULONG, ULONG, ULONG*);
using CreateTransformFn = HANDLE (*)(DHPDEV, LOGCOLORSPACEW*, PVOID, ULONG, PVOID, ULONG, PVOID, ULONG, DWORD);
using DeleteTransformFn = BOOL (*)(DHPDEV, HANDLE);
using StartDocFn = BOOL (*)(SURFOBJ*, LPWSTR, DWORD);
using EndDocFn = BOOL (*)(SURFOBJ*, FLONG);

// Where a colour profile's header ends and where in it its signature lies.
constexpr size_t kProfileHeaderSize = 128;
constexpr size_t kProfileSignatureAt = 36;
constexpr DWORD kJobId = 7;

// The job's bytes go to an output module that keeps nothing, so no input leaves a
// spooler job behind.
HANDLE DiscardStartDoc(HANDLE, DWORD) { return reinterpret_cast<HANDLE>(1); }
BOOL DiscardWrite(HANDLE, LPVOID, DWORD length, DWORD* written) {
    *written = length;
    return TRUE;
}

const GraphicsLibraryRun* ResetRunState() {
    static const GraphicsLibraryRun* run = [] {
        const GraphicsLibraryRun* state = GraphicsLibraryRunState();
        QvexRegisterModule(u"ZQ6AC124.DLL", {{"DrvSplStartDocEx", reinterpret_cast<FARPROC>(&DiscardStartDoc)},
                                             {"DrvSplWritePrinter", reinterpret_cast<FARPROC>(&DiscardWrite)}});
        return state;
    }();
    return run;
}

// A colour transform the input asks for: its colour space, profile and handling.
struct Transform {
    LOGCOLORSPACEW space{};
    std::vector<BYTE> profile;
    uint8_t how = 0;
};

// A device context enabled from `record` (null: the printer's own settings) and
// completed; null when the enable refuses.
struct Device {
    DHPDEV pdev = nullptr;
    HDEV device = nullptr;
};
Device Enable(const GraphicsLibraryRun* run, DEVMODEW* record) {
    GDIINFO gdi{};
    DEVINFO dev{};
    Device made;
    made.pdev = Hook<EnablePdevFn>(run->hooks, INDEX_DrvEnablePDEV)(
        record, nullptr, 0, nullptr, sizeof(gdi), reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev, nullptr, nullptr,
        run->printer);
    if (made.pdev == nullptr) return made;
    made.device = QvexCreateEngineDevice(&run->hooks, made.pdev);
    Hook<CompletePdevFn>(run->hooks, INDEX_DrvCompletePDEV)(made.pdev, made.device);
    return made;
}
void Disable(const GraphicsLibraryRun* run, Device* d) {
    if (d->pdev == nullptr) return;
    Hook<PdevFn>(run->hooks, INDEX_DrvDisablePDEV)(d->pdev);
    QvexDeleteEngineDevice(d->device);
    d->pdev = nullptr;
}

// The record: the input's bytes in a buffer exactly as long as its size words say.
std::vector<BYTE> Record(FuzzReader& in) {
    std::vector<BYTE> bytes = in.Bytes(in.Word(2) % 2048);
    if (bytes.size() < kSizeWordsEnd) bytes.resize(kSizeWordsEnd, 0);
    DEVMODEW header;
    std::memcpy(&header, bytes.data(), kSizeWordsEnd);
    bytes.resize(std::max<size_t>(kSizeWordsEnd, size_t{header.dmSize} + header.dmDriverExtra), 0);
    return bytes;
}

// DrvStartDoc on `pdev`: the document's start, or its going on after a reset.
bool StartDocument(const GraphicsLibraryRun* run, DHPDEV pdev, LPWSTR name) {
    SURFOBJ surface{};
    surface.dhpdev = pdev;
    return Hook<StartDocFn>(run->hooks, INDEX_DrvStartDoc)(&surface, name, kJobId) != FALSE;
}

// Makes `transform` on `pdev` (replacing the one it has) and deletes it again when
// the input says so.
void MakeTransform(const GraphicsLibraryRun* run, DHPDEV pdev, Transform* transform) {
    auto create = Hook<CreateTransformFn>(run->hooks, INDEX_DrvIcmCreateColorTransform);
    auto remove = Hook<DeleteTransformFn>(run->hooks, INDEX_DrvIcmDeleteColorTransform);
    std::vector<BYTE>& profile = transform->profile;
    HANDLE made = create(pdev, &transform->space, nullptr, 0, profile.empty() ? nullptr : profile.data(),
                         static_cast<ULONG>(profile.size()), nullptr, 0, 0);
    if (made != nullptr && (transform->how & 1)) remove(pdev, made);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const GraphicsLibraryRun* run = ResetRunState();
    if (run->printer == nullptr || run->hooks.c == 0) {
        std::fprintf(stderr, "pdev_reset: the printer or the graphics library could not be set up\n");
        std::abort();
    }
    const size_t handlesBefore = QvexOpenHandleCount();
    FuzzReader in(data, size);
    const uint8_t what = in.Byte();
    std::vector<BYTE> record = Record(in);
    std::vector<BYTE> oldRecord;
    if (what & 32) {
        oldRecord = Record(in);
        if (oldRecord.size() == kSizeWordsEnd && std::all_of(oldRecord.begin(), oldRecord.end(), [](BYTE b) {
                return b == 0;
            }))
            oldRecord = record;
    }
    ULONG dithers[4][2] = {};
    if (what & 2)
        for (auto& dither : dithers) {
            dither[0] = in.Word(4);
            dither[1] = in.Word(4);
        }
    Transform transforms[2];
    if (what & 4)
        for (Transform& transform : transforms) {
            in.Fill(&transform.space, sizeof(transform.space));
            transform.profile = in.Bytes(in.Word(2) % 4096);
            transform.how = in.Byte();
            if (transform.how & 2) {
                // A profile the colour system opens: its header's signature where
                // the header has it, in a header of full length.
                if (transform.profile.size() < kProfileHeaderSize) transform.profile.resize(kProfileHeaderSize, 0);
                std::memcpy(transform.profile.data() + kProfileSignatureAt, "acsp", 4);
                transform.space.lcsSignature = LCS_SIGNATURE;
            }
        }

    Device first = (what & 32) ? Enable(run, reinterpret_cast<DEVMODEW*>(oldRecord.data())) : Device{};
    if (first.pdev == nullptr) first = Enable(run, nullptr);
    if (first.pdev == nullptr) std::abort();  // the printer's own settings always enable
    if (what & 16) static_cast<Pdev*>(first.pdev)->takeOver = 1;
    std::u16string name = u"Reset";
    bool started = false;
    if ((what & 1) && !(what & 8)) started = StartDocument(run, first.pdev, name.data());
    for (Transform& transform : transforms)
        if (transform.how & 4) MakeTransform(run, first.pdev, &transform);

    Device* live = &first;
    Device second;
    if (what & 1) second = Enable(run, reinterpret_cast<DEVMODEW*>(record.data()));
    if (second.pdev != nullptr) {
        if (Hook<ResetPdevFn>(run->hooks, INDEX_DrvResetPDEV)(first.pdev, second.pdev)) {
            // The engine lets the old context go at once and carries on with the new.
            Disable(run, &first);
            live = &second;
            if (started) started = StartDocument(run, second.pdev, name.data());
        } else {
            Disable(run, &second);
        }
    }

    if (what & 2) {
        auto dither = Hook<DitherColorFn>(run->hooks, INDEX_DrvDitherColor);
        for (const auto& d : dithers) {
            ULONG cells[8 * 8] = {};
            dither(live->pdev, d[0], d[1], cells);
        }
    }
    for (Transform& transform : transforms)
        if ((what & 4) && !(transform.how & 4)) MakeTransform(run, live->pdev, &transform);
    if (started) {
        SURFOBJ surface{};
        surface.dhpdev = live->pdev;
        Hook<EndDocFn>(run->hooks, INDEX_DrvEndDoc)(&surface, 0);
    }
    Disable(run, &second);
    Disable(run, &first);
    ResetParkedContexts();
    // A transform or profile the contexts made is gone with them, however it was
    // carried over or replaced.
    if (QvexOpenHandleCount() != handlesBefore) {
        std::fprintf(stderr, "pdev_reset: %zu handles open after the input, %zu before\n", QvexOpenHandleCount(),
                     handlesBefore);
        std::abort();
    }
    return 0;
}
