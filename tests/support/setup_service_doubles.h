// Doubles of the installation services that the printer events, the upgrade and
// the print-time query call: while a SetupServiceDoubles lives, each call is
// recorded with the install flag, the depth of the settings mutex and the identity
// it ran under, and a call the test scripted answers its value without running.
// The event suite's wrap options route the calls through here; other calls reach
// the real services (their __real_ names).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

struct SetupServiceCall {
    std::string name;
    int installFlag = 0;      // DevmodeConversionActive during the call
    int mutexDepth = 0;       // settings-mutex acquisitions not yet released
    std::u16string identity;  // the user name the call ran as
};

class SetupServiceDoubles {
public:
    SetupServiceDoubles();
    ~SetupServiceDoubles();
    SetupServiceDoubles(const SetupServiceDoubles&) = delete;
    SetupServiceDoubles& operator=(const SetupServiceDoubles&) = delete;

    // Calls of service `name` answer `value` instead of running.
    void Answer(const std::string& name, int value) { answers_[name] = value; }
    // Calls of the quiet services (those of printer setup's steps) are recorded only
    // once watched or scripted, so that the other tests' step lists stay as they are.
    void Watch(const std::string& name) { watched_.insert(name); }
    bool IsWatched(const std::string& name) const { return watched_.count(name) != 0 || answers_.count(name) != 0; }
    // The calls so far, oldest first.
    const std::vector<SetupServiceCall>& Calls() const { return calls_; }
    std::vector<std::string> Names() const;
    // The first call of `name`; null when there was none.
    const SetupServiceCall* Find(const std::string& name) const;

    // For the wrapped services: records a call and answers whether it was scripted.
    bool Record(const std::string& name, int* answer);
    void MutexTaken(int delta) { mutexDepth_ += delta; }

private:
    std::map<std::string, int> answers_;
    std::set<std::string> watched_;
    std::vector<SetupServiceCall> calls_;
    int mutexDepth_ = 0;
};
