// The program's process-wide objects and their order. Objects that more than one library
// shares (the identifiers, the data pack reader, the language dictionary, the application
// object, the main thread id, ...) are built by one ordered initialiser, on the thread that
// later runs the window loop, before that loop starts; each registers its release right after
// it is built, so that at exit they go in the reverse order, interleaved correctly with the
// objects built on first use in between (those go before the listed objects built earlier).
//
// What callers rely on:
// - Build runs every entry once, in the order added, on the calling thread, and makes that
//   thread the main thread (SetMainThreadId).
// - Release runs the releases of the entries built, in the reverse order, once each;
//   entries built with releaseAtExit are released by the C run time at exit instead.
// - A release must not throw; one that does ends the process.
#pragma once

#include <functional>
#include <string>
#include <vector>

class ProcessObjects {
public:
    using Step = std::function<void()>;

    ProcessObjects() = default;
    ~ProcessObjects();
    ProcessObjects(const ProcessObjects&) = delete;
    ProcessObjects& operator=(const ProcessObjects&) = delete;

    // Adds an entry (before Build); release may be empty (constant data).
    void Add(std::string name, Step build, Step release = {});
    // Builds every entry in order. With releaseAtExit, each entry's release is registered
    // with the C run time (std::atexit) right after the entry is built; otherwise Release
    // or the destructor runs them.
    void Build(bool releaseAtExit);
    // Releases what was built and is not yet released, the newest first.
    void Release();

    // The names of the entries, in the order added.
    std::vector<std::string> Names() const;

private:
    struct Entry {
        std::string name;
        Step build;
        Step release;
        bool built = false;
    };
    std::vector<Entry> entries_;
};

// Adds the foundation's own process-wide objects in their order: the zero and the null
// identifiers, the data pack reader (closed at release), the language dictionary and the
// main thread id. The program adds the application object ahead of them.
void AddFoundationProcessObjects(ProcessObjects& objects);
