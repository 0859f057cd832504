// A device context for the job stream without a print job: a Pdev in its own pool
// with an open output channel whose write function records (or only counts) what
// the output module would receive, for the stream tests and the stream benchmark.
#pragma once

#include <cstring>
#include <vector>

#include "gr64/pdev/pdev.h"
#include "gr64/stream/output_channel.h"
#include "platform/eng_objects.h"

// What the output side received, and how it answers.
struct StreamRecorder {
    std::vector<BYTE> bytes;
    std::vector<DWORD> pieces;  // the length of every write call
    bool countOnly = false;     // keep only the count, not the bytes
    size_t byteCount = 0;
    int failWrite = 0;          // this write (from 1) answers 0
    int shortWrite = 0;         // this write reports one byte less than it got
    int writes = 0;
};

// The output module's DrvSplWritePrinter as the channel calls it; the job handle is
// the recorder.
inline BOOL RecordingWrite(HANDLE job, LPVOID bytes, DWORD length, DWORD* written) {
    auto* recorder = static_cast<StreamRecorder*>(job);
    ++recorder->writes;
    *written = 0;
    if (recorder->writes == recorder->failWrite) return FALSE;
    recorder->pieces.push_back(length);
    recorder->byteCount += length;
    if (!recorder->countOnly && length != 0) {
        // Copied with memcpy: under the address sanitizer a range insert moves its
        // bytes one at a time, which made recording most of a large page's cost.
        const size_t end = recorder->bytes.size();
        recorder->bytes.resize(end + length);
        std::memcpy(recorder->bytes.data() + end, bytes, length);
    }
    *written = recorder->writes == recorder->shortWrite ? length - 1 : length;
    return TRUE;
}

// A zeroed Pdev taken from a new pool, as the PDEV enable leaves it, with its output
// channel open on `recorder`; null when memory is short.
inline Pdev* CreateStreamPdev(StreamRecorder* recorder) {
    MemoryPool* pool = CreatePool();
    if (pool == nullptr) return nullptr;
    auto* pdev = static_cast<Pdev*>(PoolAlloc(pool, sizeof(Pdev)));
    if (pdev == nullptr) {
        DestroyPool(pool);
        return nullptr;
    }
    std::memset(static_cast<void*>(pdev), 0, sizeof(Pdev));
    pdev->signature = PDEV_SIGNATURE;
    pdev->endSignature = PDEV_SIGNATURE;
    pdev->pool = pool;
    pdev->resolution = 600;
    pdev->colourMode = 2;
    pdev->machineColour = 1;
    pdev->flags = PDEV_DOCUMENT_STARTED;
    pdev->channel.pdev = pdev;
    pdev->channel.outputModule = reinterpret_cast<HMODULE>(recorder);
    pdev->channel.job = recorder;
    pdev->channel.write = RecordingWrite;
    ResetChannel(&pdev->channel);
    return pdev;
}

// Ends the Pdev and everything its pool holds.
inline void DestroyStreamPdev(Pdev* pdev) {
    if (pdev != nullptr) DestroyPool(pdev->pool);
}

// A device context on page 1 whose output side only counts the bytes (the benchmarks'
// target), optionally on an engine device for the records that ask the engine.
struct CountingStreamPdev {
    StreamRecorder recorder;
    Pdev* pdev = nullptr;
    bool onEngine = false;
    explicit CountingStreamPdev(bool withEngineDevice = false) : onEngine(withEngineDevice) {
        recorder.countOnly = true;
        pdev = CreateStreamPdev(&recorder);
        pdev->pageCounter = 1;
        if (onEngine) {
            DRVENABLEDATA none{0, 0, nullptr};
            pdev->engineDevice = QvexCreateEngineDevice(&none, pdev);
        }
    }
    ~CountingStreamPdev() {
        DestroyStreamPdev(pdev);
        if (onEngine) QvexResetEngine();
    }
    CountingStreamPdev(const CountingStreamPdev&) = delete;
    CountingStreamPdev& operator=(const CountingStreamPdev&) = delete;
};
