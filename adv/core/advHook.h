// A process-wide setting that a layer above installs into a layer below: a
// service, a maker, a handler. Get reads it; Set installs a value and returns
// the one it replaces; a Scope installs a value for its own life and puts the
// replaced one back however the scope ends, so that a test never leaves a
// hook changed for the cases after it. Each hook is its own type, named by a
// tag, and its owner declares it beside the thing it serves:
//
//     using Hook = advHook<struct advPromptTag, advPrompt*>;
//     advPrompt::Hook::Scope recording(&prompt);
//
// A pointer hook (object or function) is read and written atomically from any
// thread; any other value (a std::function) under a lock, Get answering a
// copy. advHookMap is the same for a setting per key (a library, a type
// name), where an empty value means none.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <type_traits>
#include <utility>

template <typename Tag, typename T>
class advHook
{
public:
    static T Get()
    {
        if constexpr (kAtomic)
            return Slot().load(std::memory_order_acquire);
        else
        {
            std::lock_guard<std::mutex> lock(Lock());
            return Slot();
        }
    }

    static T Set(T value)
    {
        if constexpr (kAtomic)
            return Slot().exchange(value, std::memory_order_acq_rel);
        else
        {
            std::lock_guard<std::mutex> lock(Lock());
            std::swap(Slot(), value);
            return value;
        }
    }

    class Scope
    {
    public:
        explicit Scope(T value) : m_previous(Set(std::move(value))) {}
        Scope(Scope&& other) noexcept : m_previous(std::move(other.m_previous)), m_active(other.m_active)
        {
            other.m_active = false;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Scope& operator=(Scope&&) = delete;
        ~Scope()
        {
            if (m_active)
                Set(std::move(m_previous));
        }

        // The value the scope replaced.
        const T& Previous() const { return m_previous; }

    private:
        T m_previous;
        bool m_active = true;
    };

private:
    static constexpr bool kAtomic = std::is_pointer_v<T>;

    // Function-local: a hook may be read or set while other units are
    // still being initialised.
    static auto& Slot()
    {
        if constexpr (kAtomic)
        {
            static std::atomic<T> slot{nullptr};
            return slot;
        }
        else
        {
            static T slot{};
            return slot;
        }
    }

    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
};

template <typename Tag, typename Key, typename T>
class advHookMap
{
public:
    // The value under the key; an empty one when none.
    static T Get(const Key& key)
    {
        std::lock_guard<std::mutex> lock(Lock());
        const auto found = Slots().find(key);
        return found == Slots().end() ? T{} : found->second;
    }

    // Installs the value under the key (an empty one removes it) and returns
    // the one it replaces.
    static T Set(const Key& key, T value)
    {
        std::lock_guard<std::mutex> lock(Lock());
        auto& slots = Slots();
        const auto found = slots.find(key);
        T previous = found == slots.end() ? T{} : std::move(found->second);
        if (value)
            slots[key] = std::move(value);
        else if (found != slots.end())
            slots.erase(found);
        return previous;
    }

    class Scope
    {
    public:
        Scope(Key key, T value) : m_key(std::move(key)), m_previous(Set(m_key, std::move(value))) {}
        Scope(Scope&& other) noexcept
            : m_key(std::move(other.m_key)), m_previous(std::move(other.m_previous)), m_active(other.m_active)
        {
            other.m_active = false;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Scope& operator=(Scope&&) = delete;
        ~Scope()
        {
            if (m_active)
                Set(m_key, std::move(m_previous));
        }

    private:
        Key m_key;
        T m_previous;
        bool m_active = true;
    };

private:
    static std::map<Key, T>& Slots()
    {
        static std::map<Key, T> slots;
        return slots;
    }

    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
};
