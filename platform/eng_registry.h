// The engine's table of live objects of one kind: the object a driver was handed
// is found again by the address of its public record, and an address the engine
// never handed out (or already freed) is found as nothing.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

template <typename Public, typename Object>
class QvexObjectTable {
public:
    // Takes `object` in and answers the address of its public record.
    Public* Add(std::unique_ptr<Object> object) {
        Public* key = &object->pub;
        std::lock_guard<std::mutex> guard(lock_);
        items_[key] = std::move(object);
        return key;
    }
    // The object behind `key`, or null.
    Object* Find(const Public* key) {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = items_.find(key);
        return it == items_.end() ? nullptr : it->second.get();
    }
    // Frees the object behind `key`; false when there is none.
    bool Remove(const Public* key) {
        std::unique_ptr<Object> doomed;
        std::lock_guard<std::mutex> guard(lock_);
        auto it = items_.find(key);
        if (it == items_.end()) return false;
        doomed = std::move(it->second);
        items_.erase(it);
        return true;
    }
    // Frees every object.
    void Clear() {
        std::unordered_map<const Public*, std::unique_ptr<Object>> doomed;
        {
            std::lock_guard<std::mutex> guard(lock_);
            doomed.swap(items_);
        }
    }

private:
    std::mutex lock_;
    std::unordered_map<const Public*, std::unique_ptr<Object>> items_;
};
