// The addresses of the live objects of one class. Objects handed to scripts
// as light user data come back as bare addresses: looking them up here before
// use refuses an object that was deleted meanwhile, or an address of another
// class, instead of following it. Main thread only.
#pragma once

#include <unordered_set>

template <typename T>
class advLiveSet
{
public:
    static void Add(const T* object) { Addresses().insert(object); }
    static void Remove(const T* object) { Addresses().erase(object); }
    // The live object at that address, null for anything else.
    static T* Find(const void* address)
    {
        if (!address || !Addresses().count(address))
            return nullptr;
        return static_cast<T*>(const_cast<void*>(address));
    }

private:
    static std::unordered_set<const void*>& Addresses()
    {
        static std::unordered_set<const void*> addresses;
        return addresses;
    }
};
