// Request routing of the embedded host: registrations, provider libraries
// and their MIs, the instance stores, association traversal, indication
// subscriptions and the cleanup sequence; and the public Host facade.
#include <dlfcn.h>

#include <algorithm>
#include <utility>

#include "host/internal.h"

namespace tvrnhost {

namespace {

// Pairs a CMPI return code with the symbolic name that rcName prints for it.
struct RcName {
    int rc;
    const char* name;
};
// Searched front to back by rcName; a code missing from this table still gets a printable name,
// built from its number.
const RcName kRcNames[] = {
    {CMPI_RC_OK, "CMPI_RC_OK"},
    {CMPI_RC_ERR_FAILED, "CMPI_RC_ERR_FAILED"},
    {CMPI_RC_ERR_ACCESS_DENIED, "CMPI_RC_ERR_ACCESS_DENIED"},
    {CMPI_RC_ERR_INVALID_NAMESPACE, "CMPI_RC_ERR_INVALID_NAMESPACE"},
    {CMPI_RC_ERR_INVALID_PARAMETER, "CMPI_RC_ERR_INVALID_PARAMETER"},
    {CMPI_RC_ERR_INVALID_CLASS, "CMPI_RC_ERR_INVALID_CLASS"},
    {CMPI_RC_ERR_NOT_FOUND, "CMPI_RC_ERR_NOT_FOUND"},
    {CMPI_RC_ERR_NOT_SUPPORTED, "CMPI_RC_ERR_NOT_SUPPORTED"},
    {CMPI_RC_ERR_CLASS_HAS_CHILDREN, "CMPI_RC_ERR_CLASS_HAS_CHILDREN"},
    {CMPI_RC_ERR_CLASS_HAS_INSTANCES, "CMPI_RC_ERR_CLASS_HAS_INSTANCES"},
    {CMPI_RC_ERR_INVALID_SUPERCLASS, "CMPI_RC_ERR_INVALID_SUPERCLASS"},
    {CMPI_RC_ERR_ALREADY_EXISTS, "CMPI_RC_ERR_ALREADY_EXISTS"},
    {CMPI_RC_ERR_NO_SUCH_PROPERTY, "CMPI_RC_ERR_NO_SUCH_PROPERTY"},
    {CMPI_RC_ERR_TYPE_MISMATCH, "CMPI_RC_ERR_TYPE_MISMATCH"},
    {CMPI_RC_ERR_QUERY_LANGUAGE_NOT_SUPPORTED, "CMPI_RC_ERR_QUERY_LANGUAGE_NOT_SUPPORTED"},
    {CMPI_RC_ERR_INVALID_QUERY, "CMPI_RC_ERR_INVALID_QUERY"},
    {CMPI_RC_ERR_METHOD_NOT_AVAILABLE, "CMPI_RC_ERR_METHOD_NOT_AVAILABLE"},
    {CMPI_RC_ERR_METHOD_NOT_FOUND, "CMPI_RC_ERR_METHOD_NOT_FOUND"},
    {CMPI_RC_NO_MORE_ELEMENTS, "CMPI_RC_NO_MORE_ELEMENTS"},
    {CMPI_RC_DO_NOT_UNLOAD, "CMPI_RC_DO_NOT_UNLOAD"},
    {CMPI_RC_NEVER_UNLOAD, "CMPI_RC_NEVER_UNLOAD"},
    {CMPI_RC_ERR_INVALID_HANDLE, "CMPI_RC_ERR_INVALID_HANDLE"},
    {CMPI_RC_ERR_INVALID_DATA_TYPE, "CMPI_RC_ERR_INVALID_DATA_TYPE"},
    {CMPI_RC_ERROR_SYSTEM, "CMPI_RC_ERROR_SYSTEM"},
    {CMPI_RC_ERROR, "CMPI_RC_ERROR"},
};

}  // namespace

// Linear search over kRcNames; for a code not in the table, e.g. 99, the result is "CMPI_RC_99".
std::string rcName(int rc) {
    for (const auto& r : kRcNames)
        if (r.rc == rc)
            return r.name;
    return "CMPI_RC_" + std::to_string(rc);
}

// With an empty message only the code name is printed; otherwise the name and message are joined
// by ": ", giving the form that formatFailure prefixes with "tvrncli: ".
std::string Status::toString() const {
    return msg.empty() ? rcName(rc) : rcName(rc) + ": " + msg;
}

namespace detail {

// ---------------------------------------------------------------------------
// Instance stores
// ---------------------------------------------------------------------------
class StoreImpl : public InstanceStore {
public:
    // ns_ keeps the namespace as given, with its original casing, and is stamped onto the path of
    // every instance added.
    explicit StoreImpl(std::string ns) : ns_(std::move(ns)) {}

    // The namespace is overwritten before the duplicate check, so an instance arriving with
    // another or an empty namespace is compared as if it lived here. A path that identifies an
    // existing one is rejected with false and the store is unchanged. The scan is linear in the
    // number of stored instances.
    bool add(Instance inst) override {
        inst.path().setNameSpace(ns_);
        std::lock_guard<std::mutex> g(m_);
        for (const auto& i : insts_)
            if (i.path().identifies(inst.path()))
                return false;
        insts_.push_back(std::move(inst));
        return true;
    }

    // Erases the first instance whose path identifies `path` and reports false when none does.
    bool remove(const ObjectPath& path) override {
        std::lock_guard<std::mutex> g(m_);
        auto it = std::find_if(insts_.begin(), insts_.end(),
                               [&](const Instance& i) { return i.path().identifies(path); });
        if (it == insts_.end())
            return false;
        insts_.erase(it);
        return true;
    }

    // Returns a copy made under the lock, so the caller can use it after the lock is released.
    std::optional<Instance> find(const ObjectPath& path) const override {
        std::lock_guard<std::mutex> g(m_);
        for (const auto& i : insts_)
            if (i.path().identifies(path))
                return i;
        return std::nullopt;
    }

    // Used by HostImpl::modifyInstance. It overwrites the whole first match, path included, with
    // `inst`, and returns false when nothing matches.
    bool replace(const ObjectPath& path, const Instance& inst) {
        std::lock_guard<std::mutex> g(m_);
        for (auto& i : insts_)
            if (i.path().identifies(path)) {
                i = inst;
                return true;
            }
        return false;
    }

    // Copies the vector under the lock, so enumeration and association traversal work on a
    // snapshot while other threads keep adding or removing.
    std::vector<Instance> all() const override {
        std::lock_guard<std::mutex> g(m_);
        return insts_;
    }

    // Names are stored lowercased; hasClass is the only reader of them here.
    void defineClass(const std::string& cls) override {
        std::lock_guard<std::mutex> g(m_);
        classes_.insert(toLower(cls));
    }

    // True when a defined class or the class of any stored instance is `cls` or a subclass of it
    // by h.isA. m_ is held while isA takes classMutex, so that lock order is store first, then
    // class.
    bool hasClass(const HostImpl& h, const std::string& cls) const {
        std::lock_guard<std::mutex> g(m_);
        for (const auto& c : classes_)
            if (h.isA(c, cls))
                return true;
        for (const auto& i : insts_)
            if (h.isA(i.className(), cls))
                return true;
        return false;
    }

    // Empties instances and defined classes alike; the store itself stays in HostImpl::stores, so
    // its namespace still counts as known.
    void clear() override {
        std::lock_guard<std::mutex> g(m_);
        insts_.clear();
        classes_.clear();
    }

private:
    // Original casing; stamped onto added paths.
    std::string ns_;
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_;
    // Kept in insertion order, which all() and so every enumeration of the store preserves.
    std::vector<Instance> insts_;
    // Lowercased class names from defineClass.
    std::set<std::string> classes_;
};

namespace {

// An instance restricted to a property list (keys always kept), as a server
// returns it.
Instance filtered(const Instance& inst, const PropertyList& props) {
    // A disengaged list means every property, so the instance is returned as is; an engaged but
    // empty list keeps only the keys.
    if (!props)
        return inst;
    // Starts from the path alone, so only the properties chosen below are carried over.
    Instance r(inst.path());
    for (const auto& p : inst.properties()) {
        // Keys are kept whether listed or not. For example, props {"name"} applied to an instance
        // with key Id and properties Id, Name and Size yields Id and Name, matching
        // case-insensitively.
        const bool wanted = inst.path().key(p.name) ||
                            std::any_of(props->begin(), props->end(), [&](const std::string& n) {
                                return equalsIgnoreCase(n, p.name);
                            });
        if (wanted)
            r.set(p.name, p.value);
    }
    return r;
}

// The association calls below pass null rather than "" for a filter the query leaves unset.
const char* orNull(const std::string& s) {
    return s.empty() ? nullptr : s.c_str();
}

// A request's own context and memory: installed on the calling thread for
// the duration of one MI call, freed with everything made in it.
class Scope {
public:
    // The context carries the caller's principal, the host's invocation flags and the initial
    // namespace, and it is allocated in this scope's own arena. Pushing the arena makes
    // currentArena return it for everything the provider creates during the call.
    Scope(HostImpl& h, const HostImpl::Req& r, const std::string& ns) {
        PropertyVector e;
        e.push_back({CMPIPrincipal, Value::string(r.principal)});
        e.push_back({CMPIInvocationFlags, Value::uint32(h.opts.invocationFlags)});
        e.push_back({CMPIInitNameSpace, Value::string(ns)});
        ctx_ = make<ContextObj>(arena_, std::move(e));
        threadState().arenas.push_back(&arena_);
    }
    // Removes the most recent occurrence of this arena rather than popping the back, so scopes
    // that end out of order leave the other scopes' arenas in place; std::next(it).base() turns
    // the reverse iterator into a forward one at the same element.
    ~Scope() {
        auto& a = threadState().arenas;
        auto it = std::find(a.rbegin(), a.rend(), &arena_);
        if (it != a.rend())
            a.erase(std::next(it).base());
    }
    Arena& arena() { return arena_; }
    // Points into arena_, so the context is valid only while the scope lives.
    const CMPIContext* ctx() const { return &ctx_->c; }

private:
    Arena arena_;
    // Owned by arena_ and freed with it, not deleted on its own.
    ContextObj* ctx_;
};

// Traits for each of the four MI kinds: the name used in cleanup reports, the factory-symbol
// suffix and the Provider field that caches the created MI.
template <class MI>
struct MIInfo;
template <>
struct MIInfo<CMPIInstanceMI> {
    static constexpr const char* kind = "instance";
    // Appended to the provider name; a provider named Disk is looked up as
    // "Disk_Create_InstanceMI".
    static constexpr const char* suffix = "_Create_InstanceMI";
    static CMPIInstanceMI*& slot(Provider& p) { return p.instanceMI; }
};
template <>
struct MIInfo<CMPIAssociationMI> {
    static constexpr const char* kind = "association";
    static constexpr const char* suffix = "_Create_AssociationMI";
    static CMPIAssociationMI*& slot(Provider& p) { return p.associationMI; }
};
template <>
struct MIInfo<CMPIMethodMI> {
    static constexpr const char* kind = "method";
    static constexpr const char* suffix = "_Create_MethodMI";
    static CMPIMethodMI*& slot(Provider& p) { return p.methodMI; }
};
template <>
struct MIInfo<CMPIIndicationMI> {
    static constexpr const char* kind = "indication";
    static constexpr const char* suffix = "_Create_IndicationMI";
    static CMPIIndicationMI*& slot(Provider& p) { return p.indicationMI; }
};

// Opens a module at most once. dlerror() is called first to clear any stale error, so the message
// read on failure belongs to this dlopen. RTLD_NOW makes unresolved symbols fail here rather than
// at the first call, and RTLD_LOCAL keeps one library's symbols out of the next one's lookup.
bool openModule(Module& m, Status& st) {
    if (m.handle)
        return true;
    dlerror();
    m.handle = dlopen(m.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m.handle) {
        const char* e = dlerror();
        st = Status{CMPI_RC_ERR_FAILED, "cannot load " + m.path + ": " + (e ? e : "?")};
        return false;
    }
    return true;
}

// "a/b/libx.so" gives "a/b", a bare file name gives ".", and "/libx.so" gives "", which load then
// turns back into "/lib<location>.so".
std::string dirName(const std::string& p) {
    const size_t s = p.rfind('/');
    return s == std::string::npos ? "." : p.substr(0, s);
}

// "lib<stem>.so" -> "<stem>"
std::string libraryStem(const std::string& p) {
    // Takes the base name, strips a leading "lib" and cuts at the first ".so": "d/libfoo.so.1"
    // gives "foo", "foo.so" gives "foo", and a name without ".so" is returned whole.
    std::string b = p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1);
    if (b.compare(0, 3, "lib") == 0)
        b = b.substr(3);
    const size_t so = b.find(".so");
    return so == std::string::npos ? b : b.substr(0, so);
}

}  // namespace

// ---------------------------------------------------------------------------
// HostImpl
// ---------------------------------------------------------------------------
HostImpl::HostImpl(HostOptions o) : opts(std::move(o)) {
    // Builds the broker that every provider factory and MI call receives, bound to this host.
    initBroker(*this);
}

// Unloads a loaded host so that providers still get their terminating cleanup and the libraries
// are closed.
HostImpl::~HostImpl() {
    if (isLoaded)
        unload();
}

// The innermost Scope active on this thread; calls arriving outside any MI call, such as from a
// provider's own thread, allocate into the host-owned orphans arena instead.
Arena& HostImpl::currentArena() {
    ThreadState& ts = threadState();
    return ts.arenas.empty() ? orphans : *ts.arenas.back();
}

// The principal comes from the context only when it holds a non-null string; otherwise the default
// request is used.
HostImpl::Req HostImpl::requestFrom(const CMPIContext* ctx) const {
    if (auto* c = objectOf<ContextObj>(ctx))
        if (const Value* v = findProperty(c->entries, CMPIPrincipal))
            if (v->type() == Type::String && !v->isNull())
                return Req{v->asString()};
    return request();
}

// The path's own namespace wins; otherwise the context's initial namespace is used, and failing
// both the result is empty.
std::string HostImpl::nameSpaceOf(const ObjectPath& p, const CMPIContext* ctx) const {
    if (!p.nameSpace().empty())
        return p.nameSpace();
    if (auto* c = objectOf<ContextObj>(ctx))
        if (const Value* v = findProperty(c->entries, CMPIInitNameSpace))
            if (v->type() == Type::String && !v->isNull())
                return v->asString();
    return std::string();
}

// Walks up the class chain case-insensitively. At each step a link from addSubclass is tried
// before the class repository. The walk stops after 64 steps, so a cycle yields false instead of
// looping. For example, with superOf {a→b} and the repository giving b superclass C, isA("A","c")
// goes a, b, c and is true.
bool HostImpl::isA(const std::string& cls, const std::string& super) const {
    std::string c = toLower(cls);
    const std::string target = toLower(super);
    std::lock_guard<std::mutex> g(classMutex);
    for (int depth = 0; depth < 64; ++depth) {
        if (c == target)
            return true;
        auto it = superOf.find(c);
        if (it != superOf.end()) {
            c = it->second;
            continue;
        }
        const ClassInfo* ci = opts.classes ? opts.classes->find(c) : nullptr;
        if (!ci || ci->superclass.empty())
            return false;
        c = toLower(ci->superclass);
    }
    return false;
}

// Looks up the store under storeMutex but copies its contents under the store's own lock after
// releasing it, and it never creates a missing store.
std::vector<Instance> HostImpl::storedInstances(const std::string& ns) const {
    StoreImpl* s = nullptr;
    {
        std::lock_guard<std::mutex> g(storeMutex);
        auto it = stores.find(toLower(ns));
        if (it != stores.end())
            s = it->second.get();
    }
    return s ? s->all() : std::vector<Instance>{};
}

// Creates the store on first use under its lowercased key. The StoreImpl sits in its own
// allocation, so the returned reference stays put as other namespaces are added.
StoreImpl& HostImpl::store(const std::string& ns) {
    std::lock_guard<std::mutex> g(storeMutex);
    auto& s = stores[toLower(ns)];
    if (!s)
        s = std::make_unique<StoreImpl>(ns);
    return *s;
}

// Notifies after the lock is released; waitForIndications wakes and rechecks the queue size
// itself.
void HostImpl::deliver(const std::string& ns, Instance inst) {
    {
        std::lock_guard<std::mutex> g(indMutex);
        inds.push_back(Indication{ns, std::move(inst)});
    }
    indCv.notify_all();
}

void HostImpl::log(std::string line) {
    std::lock_guard<std::mutex> g(logMutex);
    logs.push_back(std::move(line));
}

// Exact class match only, with no subclass walk. The kinds bitmask must include `kind`, and the
// first matching registration in load order is returned.
const ClassEntry* HostImpl::entry(const std::string& ns, const std::string& cls,
                                  unsigned kind) const {
    for (const auto& e : classes)
        if ((e.kinds & kind) && equalsIgnoreCase(e.ns, ns) && equalsIgnoreCase(e.className, cls))
            return &e;
    return nullptr;
}

// A namespace counts as known when any registration names it, or when a store exists for it, even
// an empty store created by store().
bool HostImpl::nameSpaceKnown(const std::string& ns) const {
    for (const auto& e : classes)
        if (equalsIgnoreCase(e.ns, ns))
            return true;
    std::lock_guard<std::mutex> g(storeMutex);
    return stores.count(toLower(ns)) != 0;
}

// A class counts as known in `ns` if any of these holds: it is in the repository and ns has any
// registration, a registered class in ns is a subclass of it, addSubclass named it on either side,
// or the namespace's store defined it or holds an instance of it or a subclass.
bool HostImpl::classKnown(const std::string& ns, const std::string& cls) const {
    // The class repository holds the classes of the namespaces served.
    const bool inRepository = opts.classes && opts.classes->find(cls);
    for (const auto& e : classes)
        if (equalsIgnoreCase(e.ns, ns) && (inRepository || isA(e.className, cls)))
            return true;
    {
        std::lock_guard<std::mutex> g(classMutex);
        if (superOf.count(toLower(cls)))
            return true;
        for (const auto& s : superOf)
            if (s.second == toLower(cls))
                return true;
    }
    StoreImpl* s = nullptr;
    {
        std::lock_guard<std::mutex> g(storeMutex);
        auto it = stores.find(toLower(ns));
        if (it != stores.end())
            s = it->second.get();
    }
    return s && s->hasClass(*this, cls);
}

// The namespace is checked first, so an unknown namespace is reported as INVALID_NAMESPACE
// whatever the class.
Status HostImpl::checkClass(const std::string& ns, const std::string& cls) const {
    if (!nameSpaceKnown(ns))
        return Status{CMPI_RC_ERR_INVALID_NAMESPACE, "namespace " + ns + " is not served"};
    if (!classKnown(ns, cls))
        return Status{CMPI_RC_ERR_INVALID_CLASS, "class " + cls + " is not served in " + ns};
    return Status{};
}

// Creates an MI lazily and caches it in the provider's slot. miMutex serialises creation, so two
// threads never run the same factory for one slot.
template <class MI>
MI* HostImpl::mi(Provider& p, Status& st) {
    std::lock_guard<std::recursive_mutex> g(miMutex);
    MI*& slot = MIInfo<MI>::slot(p);
    if (slot)
        return slot;
    if (!openModule(*p.module, st))
        return nullptr;
    // The factory symbol is the provider name plus the kind suffix, looked up in the provider's
    // own module.
    const std::string sym = p.name + MIInfo<MI>::suffix;
    void* f = dlsym(p.module->handle, sym.c_str());
    if (!f) {
        st = Status{CMPI_RC_ERR_FAILED, p.module->path + " does not export " + sym};
        return nullptr;
    }
    using Factory = MI* (*)(const CMPIBroker*, const CMPIContext*, CMPIStatus*);
    // The factory runs with the default request and an empty namespace, inside a scope whose arena
    // is freed when mi returns.
    Scope scope(*this, request(), "");
    // Preset to OK so that a factory which ignores its status argument and returns null still
    // reports FAILED with "returned no MI".
    CMPIStatus cs = status(CMPI_RC_OK);
    MI* m = nullptr;
    try {
        m = reinterpret_cast<Factory>(f)(&broker, scope.ctx(), &cs);
    } catch (...) {
        st = Status{CMPI_RC_ERR_FAILED, "exception escaped " + sym};
        return nullptr;
    }
    if (!m || !m->ft) {
        st = Status{cs.rc != CMPI_RC_OK ? cs.rc : CMPI_RC_ERR_FAILED,
                    cs.msg ? readString(cs.msg) : sym + " returned no MI"};
        return nullptr;
    }
    // An MI claiming a version above its own table version, or above the host's
    // CMPICurrentVersion, is refused and not cached.
    if (m->ft->miVersion > m->ft->ftVersion || m->ft->miVersion > CMPICurrentVersion) {
        st = Status{CMPI_RC_ERR_FAILED,
                    sym + ": MI version " + std::to_string(m->ft->miVersion) + " is not supported"};
        return nullptr;
    }
    // Cached only after every check has passed, so a failed creation leaves the slot empty and the
    // next request tries again.
    slot = m;
    // Records the order in which providers first produced an MI; cleanup visits them newest first.
    // The number is kept until cleanup resets it to 0.
    if (!p.created)
        p.created = ++createdCount;
    return m;
}

// Gets or creates the MI and then runs `f` in a fresh scope, with a result object that forwards
// items to `sink`; the provider's status becomes the return value.
template <class MI, class F>
Status HostImpl::callMI(Provider& p, const Req& r, const std::string& ns, const ItemSink* sink,
                        F&& f) {
    Status st;
    MI* m = mi<MI>(p, st);
    if (!m)
        return st;
    Scope scope(*this, r, ns);
    // Lives in the scope's arena and is freed when the scope ends at return.
    ResultObj* res = make<ResultObj>(scope.arena());
    res->sink = sink;
    CMPIStatus cs = status(CMPI_RC_OK);
    try {
        // An exception crossing the C interface is turned into FAILED and is not rethrown.
        cs = f(m, scope.ctx(), &res->c, scope.arena());
    } catch (...) {
        return Status{CMPI_RC_ERR_FAILED, "exception escaped provider " + p.name};
    }
    st.rc = cs.rc;
    // The message is copied out before the scope frees the arena that holds it.
    if (cs.msg)
        st.msg = readString(cs.msg);
    // A provider thread that returns items after the call has nowhere to
    // put them.
    std::lock_guard<std::mutex> g(res->m);
    // Taking res->m first waits out any delivery another thread has in progress, because the sink
    // refers to the caller's stack.
    res->sink = nullptr;
    return st;
}

// ---- instance operations ------------------------------------------------

Status HostImpl::enumInstances(const Req& r, const std::string& ns, const std::string& cls,
                               const PropertyList& props, const ItemSink& each) {
    // An unknown namespace or class fails before any provider is asked.
    Status st = checkClass(ns, cls);
    if (!st.ok())
        return st;
    // Providers can put any value into the result; only single, non-null instances reach the
    // caller.
    const ItemSink instances = [&](Value&& v) {
        if (v.type() == Type::Instance && !v.isArray() && !v.isNull())
            each(std::move(v));
    };
    // Every instance registration in ns whose class is cls or a subclass is called with its own
    // class name, in load order. The first failure ends the enumeration, and items already passed
    // to `each` stay delivered.
    for (const auto& e : classes) {
        if (!(e.kinds & kInstanceMI) || !equalsIgnoreCase(e.ns, ns) || !isA(e.className, cls))
            continue;
        st = callMI<CMPIInstanceMI>(
            *e.provider, r, ns, &instances,
            [&](CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* res, Arena& a) {
                auto* op = make<PathObj>(a, ObjectPath(ns, e.className));
                CPropertyList pl(props);
                return mi->ft->enumerateInstances(mi, ctx, res, &op->c, pl.get());
            });
        if (!st.ok())
            return st;
    }
    // Stored instances follow the provider results, but only for classes without an instance
    // provider in ns, so one class is never served from both.
    for (const auto& i : storedInstances(ns))
        if (isA(i.className(), cls) && !entry(ns, i.className(), kInstanceMI))
            each(Value::instance(filtered(i, props)));
    return Status{};
}

// Same routing as enumInstances, with references instead of instances and no property list.
Status HostImpl::enumNames(const Req& r, const std::string& ns, const std::string& cls,
                           const ItemSink& each) {
    Status st = checkClass(ns, cls);
    if (!st.ok())
        return st;
    const ItemSink paths = [&](Value&& v) {
        if (v.type() == Type::Reference && !v.isArray() && !v.isNull())
            each(std::move(v));
    };
    for (const auto& e : classes) {
        if (!(e.kinds & kInstanceMI) || !equalsIgnoreCase(e.ns, ns) || !isA(e.className, cls))
            continue;
        st = callMI<CMPIInstanceMI>(
            *e.provider, r, ns, &paths,
            [&](CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* res, Arena& a) {
                auto* op = make<PathObj>(a, ObjectPath(ns, e.className));
                return mi->ft->enumerateInstanceNames(mi, ctx, res, &op->c);
            });
        if (!st.ok())
            return st;
    }
    for (const auto& i : storedInstances(ns))
        if (isA(i.className(), cls) && !entry(ns, i.className(), kInstanceMI))
            each(Value::reference(i.path()));
    return Status{};
}

// A provider registered for the exact class answers without checkClass; otherwise the request
// falls through to the namespace's store.
Status HostImpl::getInstance(const Req& r, const ObjectPath& p, const PropertyList& props,
                             Instance& out) {
    const std::string& ns = p.nameSpace();
    if (const ClassEntry* e = entry(ns, p.className(), kInstanceMI)) {
        // Items are collected rather than streamed; the first single instance is the answer and
        // anything else is ignored.
        std::vector<Value> items;
        const ItemSink sink = collect(items);
        Status st = callMI<CMPIInstanceMI>(
            *e->provider, r, ns, &sink,
            [&](CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* res, Arena& a) {
                auto* op = make<PathObj>(a, p);
                CPropertyList pl(props);
                return mi->ft->getInstance(mi, ctx, res, &op->c, pl.get());
            });
        if (!st.ok())
            return st;
        for (const auto& v : items)
            if (v.type() == Type::Instance && !v.isArray() && !v.isNull()) {
                out = v.asInstance();
                return st;
            }
        // A provider that reports OK but puts no instance is turned into NOT_FOUND.
        return Status{CMPI_RC_ERR_NOT_FOUND, "provider " + e->provider->name + " returned nothing"};
    }
    Status st = checkClass(ns, p.className());
    if (!st.ok())
        return st;
    auto found = store(ns).find(p);
    if (!found)
        return Status{CMPI_RC_ERR_NOT_FOUND, p.toString()};
    // The property list is applied to the stored copy, keys always kept.
    out = filtered(*found, props);
    return Status{};
}

Status HostImpl::createInstance(const Req& r, const ObjectPath& p, const Instance& inst,
                                ObjectPath& out) {
    const std::string& ns = p.nameSpace();
    Instance full = inst;
    // If `p` has no keys but the instance's own path has some, those keys are used with p's
    // namespace and class. For example, p "root/x:Cls" and an instance path "Cls.Id=1" give
    // "root/x:Cls.Id=1"; otherwise `p` is used as is.
    full.setPath(p.keys().empty() && !inst.path().keys().empty()
                     ? ObjectPath(inst.path()).setNameSpace(ns).setClassName(p.className())
                     : p);
    if (const ClassEntry* e = entry(ns, p.className(), kInstanceMI)) {
        std::vector<Value> items;
        const ItemSink sink = collect(items);
        Status st = callMI<CMPIInstanceMI>(
            *e->provider, r, ns, &sink,
            [&](CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* res, Arena& a) {
                auto* op = make<PathObj>(a, full.path());
                auto* io = make<InstanceObj>(a, full);
                return mi->ft->createInstance(mi, ctx, res, &op->c, &io->c);
            });
        if (!st.ok())
            return st;
        // Defaults to the path that was sent; the first reference the provider puts replaces it.
        out = full.path();
        for (const auto& v : items)
            if (v.type() == Type::Reference && !v.isArray() && !v.isNull()) {
                out = v.asReference();
                break;
            }
        return st;
    }
    Status st = checkClass(ns, p.className());
    if (!st.ok())
        return st;
    // add stamps the store's namespace, and a path that is already present yields ALREADY_EXISTS.
    if (!store(ns).add(full))
        return Status{CMPI_RC_ERR_ALREADY_EXISTS, full.path().toString()};
    out = full.path();
    return Status{};
}

Status HostImpl::modifyInstance(const Req& r, const ObjectPath& p, const Instance& inst,
                                const PropertyList& props) {
    const std::string& ns = p.nameSpace();
    if (const ClassEntry* e = entry(ns, p.className(), kInstanceMI)) {
        return callMI<CMPIInstanceMI>(
            *e->provider, r, ns, nullptr,
            [&](CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* res, Arena& a) {
                auto* op = make<PathObj>(a, p);
                Instance withPath = inst;
                // The provider always sees the request path on the instance, whatever path `inst`
                // carried.
                withPath.setPath(p);
                auto* io = make<InstanceObj>(a, std::move(withPath));
                CPropertyList pl(props);
                return mi->ft->modifyInstance(mi, ctx, res, &op->c, &io->c, pl.get());
            });
    }
    Status st = checkClass(ns, p.className());
    if (!st.ok())
        return st;
    StoreImpl& s = store(ns);
    auto current = s.find(p);
    if (!current)
        return Status{CMPI_RC_ERR_NOT_FOUND, p.toString()};
    // Merges into the stored copy. A property of `inst` is written when the list is disengaged or
    // names it, and keys are never changed. For example, props {"Size"} with inst {Id=2, Size=5,
    // Name="n"} updates only Size; properties absent from `inst` stay as stored.
    for (const auto& prop : inst.properties()) {
        const bool listed =
            !props || std::any_of(props->begin(), props->end(), [&](const std::string& n) {
                return equalsIgnoreCase(n, prop.name);
            });
        if (listed && !current->path().key(prop.name))
            current->set(prop.name, prop.value);
    }
    // Writes the merged copy back over the stored instance.
    s.replace(p, *current);
    return Status{};
}

Status HostImpl::deleteInstance(const Req& r, const ObjectPath& p) {
    const std::string& ns = p.nameSpace();
    if (const ClassEntry* e = entry(ns, p.className(), kInstanceMI)) {
        return callMI<CMPIInstanceMI>(
            *e->provider, r, ns, nullptr,
            [&](CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* res, Arena& a) {
                auto* op = make<PathObj>(a, p);
                return mi->ft->deleteInstance(mi, ctx, res, &op->c);
            });
    }
    Status st = checkClass(ns, p.className());
    if (!st.ok())
        return st;
    if (!store(ns).remove(p))
        return Status{CMPI_RC_ERR_NOT_FOUND, p.toString()};
    return Status{};
}

// ---- associations ---------------------------------------------------------

Status HostImpl::associations(const Req& r, const AssocQuery& q, const ItemSink& each) {
    // The namespace comes from the source path; the association class is checked only when the
    // query names one.
    const std::string& ns = q.source.nameSpace();
    if (!nameSpaceKnown(ns))
        return Status{CMPI_RC_ERR_INVALID_NAMESPACE, "namespace " + ns + " is not served"};
    if (!q.assocClass.empty() && !classKnown(ns, q.assocClass))
        return Status{CMPI_RC_ERR_INVALID_CLASS,
                      "class " + q.assocClass + " is not served in " + ns};

    // Each provider is asked at most once per query, even when it is registered for several
    // matching association classes; without this it would return its answers once per
    // registration.
    std::vector<Provider*> done;
    for (const auto& e : classes) {
        if (!(e.kinds & kAssociationMI) || !equalsIgnoreCase(e.ns, ns))
            continue;
        if (!q.assocClass.empty() && !isA(e.className, q.assocClass))
            continue;
        if (std::find(done.begin(), done.end(), e.provider) != done.end())
            continue;
        done.push_back(e.provider);
        Status st = callMI<CMPIAssociationMI>(
            *e.provider, r, ns, &each,
            [&](CMPIAssociationMI* mi, const CMPIContext* ctx, const CMPIResult* res, Arena& a) {
                auto* op = make<PathObj>(a, q.source);
                CPropertyList pl(q.props);
                const char *ac = orNull(q.assocClass), *rc = orNull(q.resultClass),
                           *role = orNull(q.role), *rr = orNull(q.resultRole);
                switch (q.op) {
                    case AssocOp::Associators:
                        return mi->ft->associators(mi, ctx, res, &op->c, ac, rc, role, rr,
                                                   pl.get());
                    case AssocOp::AssociatorNames:
                        return mi->ft->associatorNames(mi, ctx, res, &op->c, ac, rc, role, rr);
                    case AssocOp::References:
                        return mi->ft->references(mi, ctx, res, &op->c, ac, role, pl.get());
                    // Covers AssocOp::ReferenceNames.
                    default: return mi->ft->referenceNames(mi, ctx, res, &op->c, ac, role);
                }
            });
        // A provider failure ends the query before the stores are consulted.
        if (!st.ok())
            return st;
    }
    // Store associations are appended after all provider results.
    return storeAssociations(r, ns, q, each);
}

// Association instances kept in the store: any instance with two or more
// reference properties, one of which names the source.
Status HostImpl::storeAssociations(const Req& r, const std::string& ns, const AssocQuery& q,
                                   const ItemSink& each) {
    // Each stored instance is tested as a possible association; assocClass, when given, must match
    // the instance's class or a superclass of it.
    for (const auto& a : storedInstances(ns)) {
        if (!q.assocClass.empty() && !isA(a.className(), q.assocClass))
            continue;
        std::vector<const Property*> refs;
        for (const auto& p : a.properties())
            if (p.value.type() == Type::Reference && !p.value.isArray() && !p.value.isNull())
                refs.push_back(&p);
        // An instance with fewer than two non-null single references is not treated as an
        // association.
        if (refs.size() < 2)
            continue;
        const Property* from = nullptr;
        // `from` ends up as the last reference that identifies the source; when role is set, only
        // the property of that name may count.
        for (const Property* p : refs)
            if ((q.role.empty() || equalsIgnoreCase(p->name, q.role)) &&
                p->value.asReference().identifies(q.source))
                from = p;
        if (!from)
            continue;
        // References and ReferenceNames yield the association itself, once per matching stored
        // instance.
        if (q.op == AssocOp::References) {
            each(Value::instance(filtered(a, q.props)));
            continue;
        }
        if (q.op == AssocOp::ReferenceNames) {
            each(Value::reference(a.path()));
            continue;
        }
        // Every reference other than `from` is a target, or only the one named resultRole when
        // that is set.
        for (const Property* to : refs) {
            if (to == from || (!q.resultRole.empty() && !equalsIgnoreCase(to->name, q.resultRole)))
                continue;
            ObjectPath target = to->value.asReference();
            // A target without a namespace is read as belonging to the query's namespace.
            if (target.nameSpace().empty())
                target.setNameSpace(ns);
            if (!q.resultClass.empty() && !isA(target.className(), q.resultClass))
                continue;
            if (q.op == AssocOp::AssociatorNames) {
                each(Value::reference(target));
                continue;
            }
            Instance inst;
            // Targets are fetched through getInstance with the query's property list, so they may
            // come from a provider or a store; a target that cannot be fetched is left out and the
            // query still returns OK.
            if (getInstance(r, target, q.props, inst).ok())
                each(Value::instance(std::move(inst)));
        }
    }
    return Status{};
}

// ---- methods --------------------------------------------------------------

Status HostImpl::invokeMethod(const Req& r, const ObjectPath& p, const std::string& method,
                              const PropertyVector& in, Value& ret, PropertyVector& out) {
    const std::string& ns = p.nameSpace();
    // Only a method provider registered for the exact class is used; with none, checkClass tells
    // an unknown namespace or class apart from NOT_SUPPORTED.
    const ClassEntry* e = entry(ns, p.className(), kMethodMI);
    if (!e) {
        Status st = checkClass(ns, p.className());
        if (!st.ok())
            return st;
        return Status{CMPI_RC_ERR_NOT_SUPPORTED, "no method provider for " + p.className()};
    }
    // Works on a copy, so the caller's `in` is not touched; a typedArguments failure is returned
    // before any provider call.
    PropertyVector args = in;
    Status typed = typedArguments(p, method, args);
    if (!typed.ok())
        return typed;
    std::vector<Value> items;
    const ItemSink sink = collect(items);
    Status st = callMI<CMPIMethodMI>(
        *e->provider, r, ns, &sink,
        [&](CMPIMethodMI* mi, const CMPIContext* ctx, const CMPIResult* res, Arena& a) {
            auto* op = make<PathObj>(a, p);
            auto* ai = make<ArgsObj>(a, args);
            // Starts empty; its arguments are copied into `out` before the scope frees the object.
            auto* ao = make<ArgsObj>(a);
            CMPIStatus cs =
                mi->ft->invokeMethod(mi, ctx, res, &op->c, method.c_str(), &ai->c, &ao->c);
            out = ao->args;
            return cs;
        });
    // The return value is the first item the provider put, or a default Value when it put none.
    ret = items.empty() ? Value() : items.front();
    return st;
}

// ---- indications ----------------------------------------------------------

Status HostImpl::subscribe(const std::string& ns, const std::string& cls) {
    // Needs an indication provider registered for the exact class; otherwise the status is either
    // checkClass's error or NOT_SUPPORTED.
    const ClassEntry* e = entry(ns, cls, kIndicationMI);
    if (!e) {
        Status st = checkClass(ns, cls);
        return st.ok() ? Status{CMPI_RC_ERR_NOT_SUPPORTED, "no indication provider for " + cls}
                       : st;
    }
    Provider& p = *e->provider;
    // subMutex is held across the provider calls, so subscriptions and activeFilters change one
    // request at a time and stay consistent with subs.
    std::lock_guard<std::mutex> g(subMutex);
    Status st = callMI<CMPIIndicationMI>(
        p, request(), ns, nullptr,
        [&](CMPIIndicationMI* mi, const CMPIContext* ctx, const CMPIResult*, Arena& a) {
            // The filter is always "SELECT * FROM <cls>" in WQL; the last argument of
            // activateFilter is true only for the provider's first active filter.
            auto* filter = make<SelectExpObj>(a, "SELECT * FROM " + cls, "WQL");
            auto* cp = make<PathObj>(a, ObjectPath(ns, cls));
            CMPIStatus s = mi->ft->authorizeFilter(mi, ctx, &filter->c, cls.c_str(), &cp->c,
                                                   opts.principal.c_str());
            // A refused authorisation ends the subscription before activation.
            if (s.rc != CMPI_RC_OK)
                return s;
            mi->ft->mustPoll(mi, ctx, &filter->c, cls.c_str(), &cp->c);  // no polling here
            return mi->ft->activateFilter(mi, ctx, &filter->c, cls.c_str(), &cp->c,
                                          p.activeFilters == 0);
        });
    if (!st.ok())
        return st;
    // The subscription is recorded only after activation succeeds. Subscribing twice to one class
    // adds a second entry and a count of 2, and enableIndications runs only when the count goes
    // from 0 to 1.
    subs.push_back(Subscription{ns, cls, &p});
    if (++p.activeFilters == 1)
        st = callMI<CMPIIndicationMI>(
            p, request(), ns, nullptr,
            [&](CMPIIndicationMI* mi, const CMPIContext* ctx, const CMPIResult*, Arena&) {
                return mi->ft->enableIndications(mi, ctx);
            });
    return st;
}

// Removes the first matching entry. The provider's last filter, count 1, is flagged as such to
// deActivateFilter, and disableIndications follows when the count reaches 0.
Status HostImpl::unsubscribe(const std::string& ns, const std::string& cls) {
    std::lock_guard<std::mutex> g(subMutex);
    auto it = std::find_if(subs.begin(), subs.end(), [&](const Subscription& s) {
        return equalsIgnoreCase(s.ns, ns) && equalsIgnoreCase(s.className, cls);
    });
    if (it == subs.end())
        return Status{CMPI_RC_ERR_NOT_FOUND, "no subscription to " + cls + " in " + ns};
    Provider& p = *it->provider;
    subs.erase(it);
    Status st = callMI<CMPIIndicationMI>(
        p, request(), ns, nullptr,
        [&](CMPIIndicationMI* mi, const CMPIContext* ctx, const CMPIResult*, Arena& a) {
            auto* filter = make<SelectExpObj>(a, "SELECT * FROM " + cls, "WQL");
            auto* cp = make<PathObj>(a, ObjectPath(ns, cls));
            return mi->ft->deActivateFilter(mi, ctx, &filter->c, cls.c_str(), &cp->c,
                                            p.activeFilters == 1);
        });
    // The count drops even when deactivation failed, and the deactivation status wins over the
    // disable status.
    if (--p.activeFilters == 0) {
        Status d = callMI<CMPIIndicationMI>(
            p, request(), ns, nullptr,
            [&](CMPIIndicationMI* mi, const CMPIContext* ctx, const CMPIResult*, Arena&) {
                return mi->ft->disableIndications(mi, ctx);
            });
        if (st.ok())
            st = d;
    }
    return st;
}

// ---- life cycle -----------------------------------------------------------

namespace {

// The status is preset to FAILED, so a cleanup that throws is reported as FAILED. The slot is
// emptied on a terminating cleanup or on OK; otherwise the MI is kept and asked again at the next
// cleanup.
template <class MI>
void cleanupOne(HostImpl& h, Provider& p, bool terminating, std::vector<CleanupReport>& out) {
    MI*& slot = MIInfo<MI>::slot(p);
    if (!slot)
        return;
    CMPIStatus cs = status(CMPI_RC_ERR_FAILED);
    {
        // The scope closes before the report is pushed, so everything allocated during the cleanup
        // call is already freed.
        Scope scope(h, h.request(), "");
        try {
            cs = slot->ft->cleanup(slot, scope.ctx(), terminating ? 1 : 0);
        } catch (...) {
        }
    }
    out.push_back(CleanupReport{p.name, MIInfo<MI>::kind, cs.rc});
    if (terminating || cs.rc == CMPI_RC_OK)
        slot = nullptr;
}

}  // namespace

// Providers are visited newest first by their created number, and within one provider the order is
// indication, method, association, instance. A provider left with no MIs gets created reset to 0,
// so a later re-creation is numbered afresh.
std::vector<CleanupReport> HostImpl::cleanup(bool terminating) {
    std::lock_guard<std::recursive_mutex> g(miMutex);
    std::vector<Provider*> order;
    for (auto& p : providers)
        if (p->created)
            order.push_back(p.get());
    std::sort(order.begin(), order.end(),
              [](const Provider* a, const Provider* b) { return a->created > b->created; });
    std::vector<CleanupReport> out;
    for (Provider* p : order) {
        cleanupOne<CMPIIndicationMI>(*this, *p, terminating, out);
        cleanupOne<CMPIMethodMI>(*this, *p, terminating, out);
        cleanupOne<CMPIAssociationMI>(*this, *p, terminating, out);
        cleanupOne<CMPIInstanceMI>(*this, *p, terminating, out);
        if (!p->instanceMI && !p->associationMI && !p->methodMI && !p->indicationMI)
            p->created = 0;
    }
    return out;
}

// The registration file is parsed before anything changes, so a parse error leaves the host as it
// was.
Status HostImpl::load(const std::string& modulePath, const std::string& regFile) {
    std::vector<Registration> newRegs;
    try {
        newRegs = readRegistrationFile(regFile);
    } catch (const ParseError& e) {
        return Status{CMPI_RC_ERR_FAILED, e.what()};
    }
    std::lock_guard<std::recursive_mutex> g(miMutex);
    // A load that fails takes back what it registered, so that the host is
    // as it was and another load can follow.
    const std::size_t oldModules = modules.size(), oldProviders = providers.size(),
                      oldClasses = classes.size(), oldRegs = regs.size();
    // Truncates each list back to its size from before this load; entries from earlier loads are
    // kept.
    auto rollBack = [&](Status st) {
        classes.erase(classes.begin() + std::ptrdiff_t(oldClasses), classes.end());
        regs.erase(regs.begin() + std::ptrdiff_t(oldRegs), regs.end());
        providers.erase(providers.begin() + std::ptrdiff_t(oldProviders), providers.end());
        modules.erase(modules.begin() + std::ptrdiff_t(oldModules), modules.end());
        return st;
    };
    const std::string stem = libraryStem(modulePath);
    // Modules are shared by location across loads. The module's own stem maps to modulePath, and
    // any other location maps to a sibling library, e.g. "d/libmain.so" with location "extra"
    // gives "d/libextra.so".
    auto moduleFor = [&](const std::string& location) {
        for (auto& m : modules)
            if (m->location == location)
                return m.get();
        auto m = std::make_unique<Module>();
        m->location = location;
        m->path = location == stem ? modulePath : dirName(modulePath) + "/lib" + location + ".so";
        modules.push_back(std::move(m));
        return modules.back().get();
    };
    // Only this module is opened during load; the others open lazily in mi when a provider of
    // theirs is first used.
    Module* main = moduleFor(stem);
    for (const auto& reg : newRegs) {
        Module* m = moduleFor(reg.location);
        Provider* prov = nullptr;
        // A provider is identified by module and name, so repeated registrations of one provider
        // share its cached MIs.
        for (auto& p : providers)
            if (p->module == m && p->name == reg.provider)
                prov = p.get();
        if (!prov) {
            providers.push_back(std::make_unique<Provider>());
            prov = providers.back().get();
            prov->name = reg.provider;
            prov->module = m;
        }
        // The same class in the same namespace with overlapping kinds fails the whole load, with
        // the file line in the message; an instance registration and a method registration for one
        // class are allowed side by side.
        for (const auto& ns : reg.namespaces) {
            for (const auto& e : classes)
                if (equalsIgnoreCase(e.ns, ns) && equalsIgnoreCase(e.className, reg.className) &&
                    (e.kinds & reg.kinds))
                    return rollBack(Status{CMPI_RC_ERR_FAILED,
                                           regFile + ": line " + std::to_string(reg.line) + ": " +
                                               reg.className + " registered twice in " + ns});
            classes.push_back(ClassEntry{reg.className, ns, reg.kinds, prov});
        }
        regs.push_back(reg);
    }
    Status st;
    if (!openModule(*main, st))
        return rollBack(st);
    // Set only once the main module has opened.
    isLoaded = true;
    return st;
}

Status HostImpl::unload() {
    if (!isLoaded)
        return Status{};
    // Subscriptions are copied out first because unsubscribe takes subMutex itself; each one is
    // then deactivated before the terminating cleanup clears every MI slot.
    std::vector<Subscription> active;
    {
        std::lock_guard<std::mutex> g(subMutex);
        active = subs;
    }
    for (const auto& s : active)
        unsubscribe(s.ns, s.className);
    cleanup(true);
    std::lock_guard<std::recursive_mutex> g(miMutex);
    Status st;
    for (auto& m : modules) {
        // With keepMapped the libraries stay mapped while their handles are forgotten; of several
        // dlclose failures only the first is reported, and every handle is cleared either way.
        if (m->handle && !opts.keepMapped && dlclose(m->handle) != 0 && st.ok()) {
            const char* e = dlerror();
            st = Status{CMPI_RC_ERR_FAILED, "cannot unload " + m->path + ": " + (e ? e : "?")};
        }
        m->handle = nullptr;
    }
    // Registrations and modules go, but stores, defined classes and queued indications remain.
    classes.clear();
    providers.clear();
    modules.clear();
    regs.clear();
    isLoaded = false;
    return st;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Host
// ---------------------------------------------------------------------------

Host::Host() : Host(HostOptions{}) {}
// The host owns its HostImpl; the destructor below is defined here, where HostImpl is a complete
// type.
Host::Host(HostOptions options) : impl_(std::make_unique<detail::HostImpl>(std::move(options))) {}
Host::~Host() = default;

Status Host::load(const std::string& modulePath, const std::string& registrationFile) {
    return impl_->load(modulePath, registrationFile);
}

bool Host::loaded() const {
    return impl_->isLoaded;
}

std::vector<Registration> Host::registrations() const {
    return impl_->regs;
}

// Builds on the streaming overload. On failure, r.items keeps whatever arrived before the error,
// next to the error status.
Result<Instance> Host::enumerateInstances(const std::string& ns, const std::string& className,
                                          const PropertyList& props) {
    Result<Instance> r;
    // Assigns only the Status base of the Result, leaving items as collected.
    static_cast<Status&>(r) = enumerateInstances(
        ns, className, props, [&](Value&& v) { r.items.push_back(v.asInstance()); });
    return r;
}

Result<ObjectPath> Host::enumerateInstanceNames(const std::string& ns,
                                                const std::string& className) {
    Result<ObjectPath> r;
    static_cast<Status&>(r) = enumerateInstanceNames(
        ns, className, [&](Value&& v) { r.items.push_back(v.asReference()); });
    return r;
}

Status Host::enumerateInstances(const std::string& ns, const std::string& className,
                                const PropertyList& props, const ItemSink& each) {
    // Calls from the Host API use the host's default request, so no principal comes from a
    // context.
    return impl_->enumInstances(impl_->request(), ns, className, props, each);
}

Status Host::enumerateInstanceNames(const std::string& ns, const std::string& className,
                                    const ItemSink& each) {
    return impl_->enumNames(impl_->request(), ns, className, each);
}

Status Host::associations(const AssocQuery& query, const ItemSink& each) {
    return impl_->associations(impl_->request(), query, each);
}

InstanceResult Host::getInstance(const ObjectPath& path, const PropertyList& props) {
    InstanceResult r;
    static_cast<Status&>(r) = impl_->getInstance(impl_->request(), path, props, r.instance);
    return r;
}

PathResult Host::createInstance(const Instance& inst) {
    PathResult r;
    static_cast<Status&>(r) = impl_->createInstance(impl_->request(), inst.path(), inst, r.path);
    return r;
}

Status Host::modifyInstance(const Instance& inst, const PropertyList& props) {
    return impl_->modifyInstance(impl_->request(), inst.path(), inst, props);
}

Status Host::deleteInstance(const ObjectPath& path) {
    return impl_->deleteInstance(impl_->request(), path);
}

namespace {

// Keeps only non-null instances, or only non-null references, so a provider's stray items of the
// other type are dropped.
template <class T>
Result<T> assocResult(detail::HostImpl& h, const AssocQuery& q) {
    Result<T> r;
    static_cast<Status&>(r) = h.associations(h.request(), q, [&](Value&& v) {
        if constexpr (std::is_same<T, Instance>::value) {
            if (v.type() == Type::Instance && !v.isNull())
                r.items.push_back(v.asInstance());
        } else {
            if (v.type() == Type::Reference && !v.isNull())
                r.items.push_back(v.asReference());
        }
    });
    return r;
}

}  // namespace

Result<Instance> Host::associators(const ObjectPath& path, const std::string& assocClass,
                                   const std::string& resultClass, const std::string& role,
                                   const std::string& resultRole, const PropertyList& props) {
    // AssocQuery fields run op, source, assocClass, resultClass, role, resultRole, props.
    return assocResult<Instance>(*impl_, AssocQuery{AssocOp::Associators, path, assocClass,
                                                    resultClass, role, resultRole, props});
}

Result<ObjectPath> Host::associatorNames(const ObjectPath& path, const std::string& assocClass,
                                         const std::string& resultClass, const std::string& role,
                                         const std::string& resultRole) {
    return assocResult<ObjectPath>(*impl_, AssocQuery{AssocOp::AssociatorNames, path, assocClass,
                                                      resultClass, role, resultRole, std::nullopt});
}

Result<Instance> Host::references(const ObjectPath& path, const std::string& resultClass,
                                  const std::string& role, const PropertyList& props) {
    // The resultClass argument fills the query's association-class slot, which is the class
    // references filter on, while resultClass and resultRole stay empty.
    return assocResult<Instance>(
        *impl_, AssocQuery{AssocOp::References, path, resultClass, "", role, "", props});
}

Result<ObjectPath> Host::referenceNames(const ObjectPath& path, const std::string& resultClass,
                                        const std::string& role) {
    return assocResult<ObjectPath>(
        *impl_, AssocQuery{AssocOp::ReferenceNames, path, resultClass, "", role, "", std::nullopt});
}

MethodResult Host::invokeMethod(const ObjectPath& path, const std::string& method,
                                const PropertyVector& in) {
    MethodResult r;
    static_cast<Status&>(r) =
        impl_->invokeMethod(impl_->request(), path, method, in, r.returnValue, r.out);
    return r;
}

Status Host::subscribe(const std::string& ns, const std::string& className) {
    return impl_->subscribe(ns, className);
}

Status Host::unsubscribe(const std::string& ns, const std::string& className) {
    return impl_->unsubscribe(ns, className);
}

// A copy; the queue itself is left as it is.
std::vector<Indication> Host::indications() const {
    std::lock_guard<std::mutex> g(impl_->indMutex);
    return impl_->inds;
}

// Swapping under the lock empties the queue and hands back everything in it at once.
std::vector<Indication> Host::takeIndications() {
    std::lock_guard<std::mutex> g(impl_->indMutex);
    std::vector<Indication> taken;
    taken.swap(impl_->inds);
    return taken;
}

void Host::clearIndications() {
    std::lock_guard<std::mutex> g(impl_->indMutex);
    impl_->inds.clear();
}

// Counts everything still queued, including indications that arrived before the call; a count of 0
// returns true at once, and false means the timeout passed first.
bool Host::waitForIndications(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lk(impl_->indMutex);
    return impl_->indCv.wait_for(lk, timeout, [&] { return impl_->inds.size() >= count; });
}

InstanceStore& Host::store(const std::string& ns) {
    return impl_->store(ns);
}

// Stored lowercased, and a second call for the same subclass replaces its superclass.
void Host::addSubclass(const std::string& sub, const std::string& super) {
    std::lock_guard<std::mutex> g(impl_->classMutex);
    impl_->superOf[toLower(sub)] = toLower(super);
}

std::vector<CleanupReport> Host::cleanup(bool terminating) {
    return impl_->cleanup(terminating);
}

Status Host::unload() {
    return impl_->unload();
}

std::vector<std::string> Host::logMessages() const {
    std::lock_guard<std::mutex> g(impl_->logMutex);
    return impl_->logs;
}

// Points into the HostImpl, so it is valid while the Host lives.
const _CMPIBroker* Host::broker() const {
    return &impl_->broker;
}

std::size_t Host::liveObjects() {
    // A process-wide counter shared by every host, not a per-host count.
    return detail::Encap::live.load();
}

}  // namespace tvrnhost
