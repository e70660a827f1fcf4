// A lock shared by name between the user's processes: a lock file in the user's ipc folder
// (ipc_folder.h) held with flock. What callers rely on:
// - one holder at a time across processes, and across objects of one process (each object
//   opens the file for itself);
// - a holder that ends, however it ends, lets go at once: the system drops its lock. A lock
//   left by a crashed holder is therefore taken like any free lock; there is no "abandoned"
//   state;
// - the lock belongs to the object, not to a thread; locking an object that already holds it
//   succeeds at once, and one Unlock lets go;
// - an object "exists" for Exists() while some process holds it. The lock files themselves
//   stay in the folder (removing one would let two holders lock different files).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace platform {

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex(); // lets go and closes
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Opens (creating when needed) the lock of this name; with initiallyOwned it then takes the
    // lock when it is free and Owned() tells whether it did. False when the name is empty or
    // the lock file cannot be made; nothing is held then.
    bool Create(std::string_view name, bool initiallyOwned);

    // Takes the lock, waiting up to the time-out for its holder to let go; zero tries once.
    // False on a time-out or when the object is not open.
    bool Lock(std::chrono::milliseconds timeout);
    void Unlock();
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    bool Owned() const { return owned_; }
    const std::string& name() const { return name_; }

    // Whether some process (this one included) holds the lock of this name now.
    static bool Exists(std::string_view name);

private:
    int fd_ = -1;
    bool owned_ = false;
    std::string name_;
};

} // namespace platform
