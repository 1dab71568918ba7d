// Thread and its contexts, and sharing of reference-counted
// values between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/Datetime.h"
#include "framework/Instance.h"
#include "framework/String.h"
#include "framework/Thread.h"
#include "framework/Thread_Context.h"
#include "framework/Time.h"
#include "framework/Value.h"
#include "tests/framework/test_classes.h"

using namespace CPTA;

namespace {

// Records what happens to contexts, from any thread.
struct Events {
    // Context hooks run on both the creating and the created thread, so every access to list holds
    // the mutex.
    std::mutex mutex;
    std::vector<std::string> list;

    void add(const std::string& e) {
        std::lock_guard<std::mutex> g(mutex);
        list.push_back(e);
    }
    // Returns a copy taken under the lock, so callers can compare it without racing late hooks.
    std::vector<std::string> get() {
        std::lock_guard<std::mutex> g(mutex);
        return list;
    }
};

// thread_create_hook records the argument it gets and returns a new context named "child". The
// expected event order shows that this context's start and exit hooks run on the new thread and
// that it is destroyed last. get_username reports the context's name, so a procedure can tell
// which context it runs in; the other overrides do nothing or return -1.
class Fake_Context : public Thread_Context {
public:
    Fake_Context(Events& events, const std::string& name) : _events(events), _name(name) {}
    ~Fake_Context() override { _events.add(_name + " destroyed"); }

    Thread_Context* thread_create_hook(void* arg) override {
        _events.add(_name + " create " + static_cast<const char*>(arg));
        return new Fake_Context(_events, "child");
    }
    void thread_start_hook() override { _events.add(_name + " start"); }
    void thread_exit_hook() override { _events.add(_name + " exit"); }

    Instance_Enumerator_Rep* instance_enumerator_create(const char*, const Instance*) override {
        return nullptr;
    }
    void instance_enumerator_destroy(Instance_Enumerator_Rep*) override {}
    bool instance_enumerator_more(Instance_Enumerator_Rep*) override { return false; }
    void instance_enumerator_next(Instance_Enumerator_Rep*) override {}
    Instance* instance_enumerator_get(Instance_Enumerator_Rep*) override { return nullptr; }
    Instance* get_instance(const char*, const Instance*) override { return nullptr; }
    int create_instance(const char*, const Instance*) override { return -1; }
    int delete_instance(const char*, const Instance*) override { return -1; }
    int modify_instance(const char*, const Instance*) override { return -1; }
    int invoke_method(const char*, const Instance*, Instance*) override { return -1; }
    void allow_unload(bool) override {}
    bool get_username(String& name) override {
        name = _name.c_str();
        return true;
    }

private:
    Events& _events;
    std::string _name;
};

// note_context has only its argument, which it passes on as the result, so it reports through this
// global, set again for each case.
Events* g_events = nullptr;

// Notes the context it runs in, then leaves through Thread::exit().
void* note_context(void* arg) {
    String name;
    if (Thread_Context::top() && Thread_Context::top()->get_username(name))
        g_events->add(std::string("proc in ") + name.c_str());
    // The "exit" case expects join to yield arg, so the value passed to exit, not the return
    // below, becomes the result.
    Thread::exit(arg);
    return nullptr;
}

}  // namespace

// The creator's context makes the new thread's (the binding's tests show it
// used); its hooks run once each, whether the procedure calls Thread::exit()
// or throws.
TEST(Thread, NewThreadsGetAContextFromTheCreator) {
    // Each case gives the procedure, whether join yields the argument, and the exact event order;
    // the throwing case never reaches "proc in" and yields null.
    const struct {
        const char* arg;
        Thread_Proc proc;
        bool returns_arg;
        std::vector<std::string> events;
    } cases[] = {
        {"exit",
         note_context,
         true,
         {"parent create exit", "child start", "proc in child", "child exit", "child destroyed"}},
        {"throw",
         [](void*) -> void* { throw std::runtime_error("boom"); },
         false,
         {"parent create throw", "child start", "child exit", "child destroyed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        Events events;
        g_events = &events;
        Fake_Context parent(events, "parent");
        Thread_Context::push(&parent);
        Thread t;
        // The string gives a writable char* that outlives the thread until join; the hook reads it
        // as text.
        std::string arg = c.arg;
        ASSERT_EQ(0, Thread::create_joinable(t, c.proc, &arg[0]));
        // Presetting result to a non-null address shows that join overwrites it, with null in the
        // throwing case.
        void* result = &t;
        ASSERT_EQ(0, Thread::join(t, result));
        EXPECT_EQ(c.returns_arg ? &arg[0] : nullptr, result);
        // The creator's context stack is unchanged; popping before the loop ends keeps the stack
        // from pointing at the destroyed parent.
        EXPECT_EQ(&parent, Thread_Context::top());
        Thread_Context::pop();
        EXPECT_EQ(c.events, events.get());
    }
    Thread t;
    // A null procedure is rejected with EINVAL.
    EXPECT_EQ(EINVAL, Thread::create_joinable(t, nullptr, nullptr));
}

// Sharing between threads (meant to run under ThreadSanitizer as well).

namespace {

const int THREADS = 4;
const int ROUNDS = 5000;

template <class F>
void run_threads(F f) {
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++)
        threads.emplace_back(f, t);
    for (auto& th : threads)
        th.join();
}

}  // namespace

TEST(Sharing, InstanceReferencesAcrossThreads) {
    Test_Other* o = create<Test_Other>(false);
    Ref<Test_Other> keep(o);
    // Each round adds three counts (the Ref copy, the ref handed to v, and the copy w) and drops
    // all three at the round's end, so after the join only keep's count remains.
    run_threads([&](int) {
        for (int i = 0; i < ROUNDS; i++) {
            Ref<Test_Other> r(keep);
            ref(o);
            Value v;
            v.set_value(static_cast<Instance*>(o));  // hands over the reference just taken
            Value w(v);
        }
    });
    EXPECT_EQ(1u, o->refs);

    // The last release may happen on any thread.
    for (int i = 0; i < THREADS; i++)
        ref(o);
    keep.reset();
    run_threads([&](int) { unref(o); });
}
