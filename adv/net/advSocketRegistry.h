// The process-wide registry of one kind of socket object, by identifier. A
// constructor enters its object and the destructor takes it out; every
// access holds the registry's lock, since one-shot senders use sockets on
// their own threads. T has GetTarget(), GetPort() and GetInputIdentity().
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <vector>

template <typename T>
class advSocketRegistry
{
public:
    void Add(int id, T* object)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_objects[id] = object;
    }
    void Remove(int id, const T* object)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_objects.find(id);
        if (it != m_objects.end() && it->second == object)
            m_objects.erase(it);
    }
    // Takes the matching objects out, by id; the caller deletes them.
    std::vector<T*> Take(const std::function<bool(T*)>& match)
    {
        std::vector<T*> taken;
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_objects.begin(); it != m_objects.end();)
        {
            if (match(it->second))
            {
                taken.push_back(it->second);
                it = m_objects.erase(it);
            }
            else
                ++it;
        }
        return taken;
    }
    // The first matching object by id, else null.
    T* Find(const std::function<bool(T*)>& match)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& entry : m_objects)
            if (match(entry.second))
                return entry.second;
        return nullptr;
    }
    // Deletes the matching objects, each after `detach` (which keeps its
    // destructor from notifying); the count.
    int DeleteWhere(const std::function<bool(T*)>& match, const std::function<void(T*)>& detach)
    {
        const std::vector<T*> taken = Take(match);
        for (T* object : taken)
        {
            detach(object);
            delete object;
        }
        return static_cast<int>(taken.size());
    }
    T* FindByInputHandler(const void* identity)
    {
        return Find([identity](T* object) { return object->GetInputIdentity() == identity; });
    }
    T* FindByTargetAndPort(const void* target, int port)
    {
        return Find([target, port](T* object) { return object->GetTarget() == target && object->GetPort() == port; });
    }
    void ForEach(const std::function<void(T*)>& function)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& entry : m_objects)
            function(entry.second);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_objects.size();
    }

private:
    std::mutex m_lock;
    std::map<int, T*> m_objects;
};
