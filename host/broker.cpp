// The broker's function tables: up-calls (routed through HostImpl),
// encapsulated-object factories and type services, operating-system services
// and memory services.
#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <unordered_map>

#include "host/internal.h"

namespace tvrnhost {
namespace detail {

namespace {

using B = const CMPIBroker*;
using C = const CMPIContext*;
using OP = const CMPIObjectPath*;

// Wraps the text in a StringObj made in the calling thread's current arena and hands out the
// address of its embedded CMPIString, so the string lives only as long as that arena keeps the
// object.
CMPIString* newString(HostImpl& h, std::string s) {
    return &make<StringObj>(h.currentArena(), std::move(s))->c;
}

// A null rc is ignored. An empty message leaves msg null instead of allocating an empty string
// object, so a plain success costs no allocation.
void setStatus(HostImpl& h, CMPIStatus* rc, const Status& s) {
    if (!rc)
        return;
    rc->rc = static_cast<CMPIrc>(s.rc);
    rc->msg = s.msg.empty() ? nullptr : newString(h, s.msg);
}

// Builds a by-value CMPIStatus for the up-calls that return one. Any message still goes into the
// current arena through setStatus.
CMPIStatus toStatus(HostImpl& h, const Status& s) {
    CMPIStatus st;
    setStatus(h, &st, s);
    return st;
}

// Runs an up-call body with the host of `b`; no exception leaves it.
template <class R, class F>
R upcall(B b, CMPIStatus* rc, R fail, F&& f) noexcept {
    // HostImpl::of accepts only a broker built by initBroker. A foreign or null broker yields
    // CMPI_RC_ERR_INVALID_HANDLE and `fail` without running the body. rc is set to OK before the
    // body runs, so the body reports only failures. std::bad_alloc maps to CMPI_RC_ERROR_SYSTEM
    // and any other exception to CMPI_RC_ERR_FAILED, both returning `fail`, so nothing escapes
    // into the C caller.
    try {
        HostImpl* h = HostImpl::of(b);
        if (!h) {
            setRc(rc, CMPI_RC_ERR_INVALID_HANDLE);
            return fail;
        }
        setRc(rc, CMPI_RC_OK);
        return f(*h);
    } catch (const std::bad_alloc&) {
        setRc(rc, CMPI_RC_ERROR_SYSTEM);
    } catch (...) {
        setRc(rc, CMPI_RC_ERR_FAILED);
    }
    return fail;
}

// upcall writes its own outcome into st. When that is not OK (bad broker handle or an exception),
// st wins over the body's result. Otherwise the body's CMPIStatus is returned. For example, a body
// that throws yields ERR_FAILED from st even though r also holds the fallback.
template <class F>
CMPIStatus upcallStatus(B b, F&& f) noexcept {
    CMPIStatus st = status(CMPI_RC_OK);
    CMPIStatus r = upcall(b, &st, status(CMPI_RC_ERR_FAILED), std::forward<F>(f));
    return st.rc != CMPI_RC_OK ? st : r;
}

// Null when op is not a path object of this host, which callers turn into an invalid-parameter
// error.
const ObjectPath* pathArg(OP op) {
    auto* p = objectOf<PathObj>(op);
    return p ? &p->path : nullptr;
}

// The path an up-call names, with its namespace filled in from the context.
bool requestPath(HostImpl& h, OP op, C ctx, CMPIStatus* rc, ObjectPath& out) {
    // Works on a copy, so the provider's path object keeps its own namespace. nameSpaceOf decides
    // the namespace from the path and the context. A non-path op sets
    // CMPI_RC_ERR_INVALID_PARAMETER in rc (if given) and returns false.
    auto* p = objectOf<PathObj>(op);
    if (!p) {
        setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return false;
    }
    out = p->path;
    out.setNameSpace(h.nameSpaceOf(p->path, ctx));
    return true;
}

// Converts each item to a Value: instances by Value::instance, paths by Value::reference, Values
// as they are. The enumeration object goes into the current arena. `if constexpr` is needed
// because only the branch matching T compiles for each instantiation.
template <class T>
CMPIEnumeration* enumeration(HostImpl& h, const std::vector<T>& items) {
    std::vector<Value> vals;
    vals.reserve(items.size());
    for (const auto& i : items) {
        if constexpr (std::is_same<T, Instance>::value)
            vals.push_back(Value::instance(i));
        else if constexpr (std::is_same<T, ObjectPath>::value)
            vals.push_back(Value::reference(i));
        else
            vals.push_back(i);
    }
    return &make<EnumObj>(h.currentArena(), std::move(vals))->c;
}

// ---------------------------------------------------------------------------
// CMPIBrokerFT
// ---------------------------------------------------------------------------
CMPIContext* bPrepareAttachThread(B b, C ctx) {
    // rc is null, so a failure shows only as a null return. The context's entries are copied (none
    // when ctx is not a context). The new context is made in h.prepared rather than the current
    // arena, so it survives the calling thread. bDetachThread destroys it when the attached thread
    // detaches.
    return upcall(b, nullptr, static_cast<CMPIContext*>(nullptr), [&](HostImpl& h) {
        auto* src = objectOf<ContextObj>(ctx);
        PropertyVector entries = src ? src->entries : PropertyVector{};
        return &make<ContextObj>(h.prepared, std::move(entries))->c;
    });
}

// Pushes a new arena onto the calling thread's arena list and records the (ctx, arena) pair.
// bDetachThread looks up that pair to undo both. A ctx that is not a context object of this host
// is refused before anything is allocated.
CMPIStatus bAttachThread(B b, C ctx) {
    return upcallStatus(b, [&](HostImpl&) {
        if (!objectOf<ContextObj>(ctx))
            return status(CMPI_RC_ERR_INVALID_HANDLE);
        ThreadState& ts = threadState();
        auto* a = new Arena;
        ts.arenas.push_back(a);
        ts.attached.emplace_back(ctx, a);
        return status(CMPI_RC_OK);
    });
}

// Searches the attachments from the newest, so a context attached twice on one thread is detached
// most-recent first. std::next(it).base() converts the reverse iterator to the forward one naming
// the same element, which erase needs. The arena is removed from the list and deleted. The context
// itself is destroyed only when it came from bPrepareAttachThread (owner is h.prepared). A ctx
// never attached on this thread gives CMPI_RC_ERR_FAILED.
CMPIStatus bDetachThread(B b, C ctx) {
    return upcallStatus(b, [&](HostImpl& h) {
        ThreadState& ts = threadState();
        for (auto it = ts.attached.rbegin(); it != ts.attached.rend(); ++it) {
            if (it->first != ctx)
                continue;
            Arena* a = it->second;
            ts.attached.erase(std::next(it).base());
            for (auto ai = ts.arenas.rbegin(); ai != ts.arenas.rend(); ++ai)
                if (*ai == a) {
                    ts.arenas.erase(std::next(ai).base());
                    break;
                }
            delete a;
            // A context prepared for this thread ends with it.
            auto* c = objectOf<ContextObj>(ctx);
            if (c && c->owner == &h.prepared)
                destroy(c);
            return status(CMPI_RC_OK);
        }
        return status(CMPI_RC_ERR_FAILED);
    });
}

// The context argument is not consulted. A null namespace is delivered as the empty string, and a
// non-instance argument is refused as an invalid parameter.
CMPIStatus bDeliverIndication(B b, C, const char* ns, const CMPIInstance* ind) {
    return upcallStatus(b, [&](HostImpl& h) {
        auto* i = objectOf<InstanceObj>(ind);
        if (!i)
            return status(CMPI_RC_ERR_INVALID_PARAMETER);
        h.deliver(ns ? ns : "", i->inst);
        return status(CMPI_RC_OK);
    });
}

// Each Value that enumNames passes to the callback is converted to a reference and collected. The
// status is written to rc, and only on success is an enumeration built. requestPath has already
// set rc when the path is unusable.
CMPIEnumeration* bEnumInstanceNames(B b, C ctx, OP op, CMPIStatus* rc) {
    return upcall(b, rc, static_cast<CMPIEnumeration*>(nullptr),
                  [&](HostImpl& h) -> CMPIEnumeration* {
                      ObjectPath p;
                      if (!requestPath(h, op, ctx, rc, p))
                          return nullptr;
                      std::vector<ObjectPath> out;
                      Status s = h.enumNames(h.requestFrom(ctx), p.nameSpace(), p.className(),
                                             [&](Value&& v) { out.push_back(v.asReference()); });
                      setStatus(h, rc, s);
                      return s.ok() ? enumeration(h, out) : nullptr;
                  });
}

// Like bEnumInstanceNames but collects whole instances; propertyList(props) turns the provider's
// property array into the host's filter.
CMPIEnumeration* bEnumInstances(B b, C ctx, OP op, const char** props, CMPIStatus* rc) {
    return upcall(b, rc, static_cast<CMPIEnumeration*>(nullptr),
                  [&](HostImpl& h) -> CMPIEnumeration* {
                      ObjectPath p;
                      if (!requestPath(h, op, ctx, rc, p))
                          return nullptr;
                      std::vector<Instance> out;
                      Status s = h.enumInstances(h.requestFrom(ctx), p.nameSpace(), p.className(),
                                                 propertyList(props),
                                                 [&](Value&& v) { out.push_back(v.asInstance()); });
                      setStatus(h, rc, s);
                      return s.ok() ? enumeration(h, out) : nullptr;
                  });
}

// On success the instance is moved into a new arena object; on failure rc carries the host's
// status and null is returned.
CMPIInstance* bGetInstance(B b, C ctx, OP op, const char** props, CMPIStatus* rc) {
    return upcall(b, rc, static_cast<CMPIInstance*>(nullptr), [&](HostImpl& h) -> CMPIInstance* {
        ObjectPath p;
        if (!requestPath(h, op, ctx, rc, p))
            return nullptr;
        Instance out;
        Status s = h.getInstance(h.requestFrom(ctx), p, propertyList(props), out);
        setStatus(h, rc, s);
        return s.ok() ? &make<InstanceObj>(h.currentArena(), std::move(out))->c : nullptr;
    });
}

// The instance is checked before the path, so a bad instance is reported even when the path is
// also bad. On success the host's new path is returned as an arena object.
CMPIObjectPath* bCreateInstance(B b, C ctx, OP op, const CMPIInstance* inst, CMPIStatus* rc) {
    return upcall(b, rc, static_cast<CMPIObjectPath*>(nullptr),
                  [&](HostImpl& h) -> CMPIObjectPath* {
                      ObjectPath p;
                      auto* i = objectOf<InstanceObj>(inst);
                      if (!i) {
                          setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
                          return nullptr;
                      }
                      if (!requestPath(h, op, ctx, rc, p))
                          return nullptr;
                      ObjectPath out;
                      Status s = h.createInstance(h.requestFrom(ctx), p, i->inst, out);
                      setStatus(h, rc, s);
                      return s.ok() ? &make<PathObj>(h.currentArena(), std::move(out))->c : nullptr;
                  });
}

// A bad instance or path is always reported as CMPI_RC_ERR_INVALID_PARAMETER. The local st only
// receives requestPath's code and is otherwise discarded.
CMPIStatus bModifyInstance(B b, C ctx, OP op, const CMPIInstance* inst, const char** props) {
    return upcallStatus(b, [&](HostImpl& h) {
        CMPIStatus st = status(CMPI_RC_OK);
        ObjectPath p;
        auto* i = objectOf<InstanceObj>(inst);
        if (!i || !requestPath(h, op, ctx, &st, p))
            return status(CMPI_RC_ERR_INVALID_PARAMETER);
        return toStatus(h, h.modifyInstance(h.requestFrom(ctx), p, i->inst, propertyList(props)));
    });
}

// Unlike bModifyInstance, this returns the status requestPath wrote, which is
// CMPI_RC_ERR_INVALID_PARAMETER for a non-path op.
CMPIStatus bDeleteInstance(B b, C ctx, OP op) {
    return upcallStatus(b, [&](HostImpl& h) {
        CMPIStatus st = status(CMPI_RC_OK);
        ObjectPath p;
        if (!requestPath(h, op, ctx, &st, p))
            return st;
        return toStatus(h, h.deleteInstance(h.requestFrom(ctx), p));
    });
}

// Queries are not supported. No broker check is made, so even a foreign broker gets
// CMPI_RC_ERR_NOT_SUPPORTED.
CMPIEnumeration* bExecQuery(B, C, OP, const char*, const char*, CMPIStatus* rc) {
    setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    return nullptr;
}

// The query arrives with an empty source. requestPath fills q.source with the namespace-completed
// path, and collect(out) gathers whatever values the host produces (instances or references,
// depending on the operation) into one enumeration.
CMPIEnumeration* associationUpcall(B b, C ctx, OP op, AssocQuery q, CMPIStatus* rc) {
    return upcall(b, rc, static_cast<CMPIEnumeration*>(nullptr),
                  [&](HostImpl& h) -> CMPIEnumeration* {
                      if (!requestPath(h, op, ctx, rc, q.source))
                          return nullptr;
                      std::vector<Value> out;
                      Status s = h.associations(h.requestFrom(ctx), q, collect(out));
                      setStatus(h, rc, s);
                      return s.ok() ? enumeration(h, out) : nullptr;
                  });
}

// Turns the optional C strings of the CMPI interface into std::string, with null giving "".
std::string str(const char* s) {
    return s ? s : "";
}

// Fields follow AssocQuery's order: operation, source (filled later), association class, result
// class, role, result role, property list.
CMPIEnumeration* bAssociators(B b, C ctx, OP op, const char* assocClass, const char* resultClass,
                              const char* role, const char* resultRole, const char** props,
                              CMPIStatus* rc) {
    return associationUpcall(b, ctx, op,
                             AssocQuery{AssocOp::Associators,
                                        {},
                                        str(assocClass),
                                        str(resultClass),
                                        str(role),
                                        str(resultRole),
                                        propertyList(props)},
                             rc);
}

// Names carry no properties, so the property list is std::nullopt instead of an empty list.
CMPIEnumeration* bAssociatorNames(B b, C ctx, OP op, const char* assocClass,
                                  const char* resultClass, const char* role, const char* resultRole,
                                  CMPIStatus* rc) {
    return associationUpcall(b, ctx, op,
                             AssocQuery{AssocOp::AssociatorNames,
                                        {},
                                        str(assocClass),
                                        str(resultClass),
                                        str(role),
                                        str(resultRole),
                                        std::nullopt},
                             rc);
}

// References have no result role or separate result class. The provider's resultClass fills the
// slot that associators use for the association class, and the next slot stays empty.
CMPIEnumeration* bReferences(B b, C ctx, OP op, const char* resultClass, const char* role,
                             const char** props, CMPIStatus* rc) {
    return associationUpcall(
        b, ctx, op,
        AssocQuery{
            AssocOp::References, {}, str(resultClass), "", str(role), "", propertyList(props)},
        rc);
}

CMPIEnumeration* bReferenceNames(B b, C ctx, OP op, const char* resultClass, const char* role,
                                 CMPIStatus* rc) {
    return associationUpcall(
        b, ctx, op,
        AssocQuery{AssocOp::ReferenceNames, {}, str(resultClass), "", str(role), "", std::nullopt},
        rc);
}

// Zeroes the whole CMPIData, including the value union, then marks it as a null value of type
// CMPI_null. Every failure path of the data-returning up-calls returns this.
CMPIData noData() {
    CMPIData d;
    std::memset(&d, 0, sizeof d);
    d.type = CMPI_null;
    d.state = CMPI_nullValue;
    return d;
}

// A null method name or bad path is reported as an invalid parameter. In arguments are copied
// (none when `in` is not an args object). Out arguments are merged by name into `out` only on
// success and only when `out` is an args object. The return value is converted into the current
// arena.
CMPIData bInvokeMethod(B b, C ctx, OP op, const char* method, const CMPIArgs* in, CMPIArgs* out,
                       CMPIStatus* rc) {
    return upcall(b, rc, noData(), [&](HostImpl& h) {
        ObjectPath p;
        if (!method || !requestPath(h, op, ctx, rc, p)) {
            setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
            return noData();
        }
        PropertyVector inArgs;
        if (auto* a = objectOf<ArgsObj>(in))
            inArgs = a->args;
        Value ret;
        PropertyVector outArgs;
        Status s = h.invokeMethod(h.requestFrom(ctx), p, method, inArgs, ret, outArgs);
        setStatus(h, rc, s);
        if (!s.ok())
            return noData();
        if (auto* a = objectOf<ArgsObj>(out))
            for (auto& o : outArgs)
                setProperty(a->args, std::move(o.name), std::move(o.value));
        return toCMPI(ret, h.currentArena());
    });
}

// Becomes a modifyInstance of a one-property instance on the path, with the property list {name}.
// A value that fromCMPI cannot convert returns fromCMPI's own code rather than an
// invalid-parameter status.
CMPIStatus bSetProperty(B b, C ctx, OP op, const char* name, const CMPIValue* v, CMPIType t) {
    return upcallStatus(b, [&](HostImpl& h) {
        CMPIStatus st = status(CMPI_RC_OK);
        ObjectPath p;
        if (!name || !requestPath(h, op, ctx, &st, p))
            return status(CMPI_RC_ERR_INVALID_PARAMETER);
        Value val;
        const CMPIrc r = fromCMPI(v, t, val);
        if (r != CMPI_RC_OK)
            return status(r);
        Instance inst(p);
        inst.set(name, std::move(val));
        return toStatus(
            h, h.modifyInstance(h.requestFrom(ctx), p, inst, std::vector<std::string>{name}));
    });
}

// Fetches the instance with the property list {name}. If the host succeeds but the instance lacks
// that property, rc becomes CMPI_RC_ERR_NO_SUCH_PROPERTY and a null CMPIData is returned.
CMPIData bGetProperty(B b, C ctx, OP op, const char* name, CMPIStatus* rc) {
    return upcall(b, rc, noData(), [&](HostImpl& h) {
        ObjectPath p;
        if (!name || !requestPath(h, op, ctx, rc, p)) {
            setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
            return noData();
        }
        Instance inst;
        Status s = h.getInstance(h.requestFrom(ctx), p, std::vector<std::string>{name}, inst);
        setStatus(h, rc, s);
        if (!s.ok())
            return noData();
        const Value* v = inst.get(name);
        if (!v) {
            setRc(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
            return noData();
        }
        return toCMPI(*v, h.currentArena());
    });
}

// ---------------------------------------------------------------------------
// CMPIBrokerEncFT
// ---------------------------------------------------------------------------
template <class O, class... A>
typename O::CType* newObject(B b, CMPIStatus* rc, A&&... args) {
    using CT = typename O::CType;
    // Shared factory for the encapsulated types: constructs O in the current arena from args and
    // returns its C view. upcall covers a bad broker and allocation failure.
    return upcall(b, rc, static_cast<CT*>(nullptr), [&](HostImpl& h) {
        return &make<O>(h.currentArena(), std::forward<A>(args)...)->c;
    });
}

// The path is checked before the broker, so a non-path op gives CMPI_RC_ERR_INVALID_PARAMETER even
// with a foreign broker. The host's newInstance decides the instance's initial content from the
// path.
CMPIInstance* eNewInstance(B b, OP op, CMPIStatus* rc) {
    auto* p = objectOf<PathObj>(op);
    if (!p) {
        setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    return upcall(b, rc, static_cast<CMPIInstance*>(nullptr), [&](HostImpl& h) {
        return &make<InstanceObj>(h.currentArena(), h.newInstance(p->path))->c;
    });
}

// Null namespace or class name become empty strings rather than errors.
CMPIObjectPath* eNewObjectPath(B b, const char* ns, const char* cn, CMPIStatus* rc) {
    return newObject<PathObj>(b, rc, ObjectPath(str(ns), str(cn)));
}

CMPIArgs* eNewArgs(B b, CMPIStatus* rc) {
    return newObject<ArgsObj>(b, rc);
}

CMPIString* eNewString(B b, const char* data, CMPIStatus* rc) {
    return newObject<StringObj>(b, rc, str(data));
}

// The element type is what remains after masking off CMPI_ARRAY, so an array type and its element
// type are treated alike. hostType must know the type and it must not be CMPI_null. The array
// starts with `max` null elements of that type, for example max 3 gives three nulls.
CMPIArray* eNewArray(B b, CMPICount max, CMPIType type, CMPIStatus* rc) {
    auto t = hostType(type);
    if (!t || (type & ~CMPI_ARRAY) == CMPI_null) {
        setRc(rc, CMPI_RC_ERR_INVALID_DATA_TYPE);
        return nullptr;
    }
    return newObject<ArrayObj>(b, rc, *t, std::vector<Value>(max, Value::null(*t)));
}

// Built from DateTime::now() at the moment of the call.
CMPIDateTime* eNewDateTime(B b, CMPIStatus* rc) {
    return newObject<DateTimeObj>(b, rc, DateTime::now());
}

// Any nonzero `interval` selects an interval rather than a point in time.
CMPIDateTime* eNewDateTimeFromBinary(B b, CMPIUint64 bin, CMPIBoolean interval, CMPIStatus* rc) {
    return newObject<DateTimeObj>(b, rc, DateTime::fromBinary(bin, interval != 0));
}

// A null text or one DateTime::parse rejects gives CMPI_RC_ERR_INVALID_PARAMETER without
// consulting the broker.
CMPIDateTime* eNewDateTimeFromChars(B b, const char* text, CMPIStatus* rc) {
    auto dt = text ? DateTime::parse(text) : std::nullopt;
    if (!dt) {
        setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    return newObject<DateTimeObj>(b, rc, *dt);
}

// Select expressions are not supported. The projection out-parameter is still cleared so the
// caller never reads an unset pointer.
CMPISelectExp* eNewSelectExp(B, const char*, const char*, CMPIArray** projection, CMPIStatus* rc) {
    if (projection)
        *projection = nullptr;
    setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    return nullptr;
}

// The host answers from the class name alone; keys and namespace of the path play no part.
CMPIBoolean eClassPathIsA(B b, OP op, const char* type, CMPIStatus* rc) {
    return upcall(b, rc, CMPIBoolean(0), [&](HostImpl& h) {
        const ObjectPath* p = pathArg(op);
        if (!p || !type) {
            setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
            return CMPIBoolean(0);
        }
        return CMPIBoolean(h.isA(p->className(), type));
    });
}

// The kind of an encapsulated object given as `const void *`.
const Encap* encapOf(const void* object) {
    // Every encapsulated CMPI struct begins with {hdl, ft}, so the object is read as a CMPIString
    // just to reach hdl. The handle is accepted only when it points to an Encap carrying kMagic,
    // which rejects objects not made by this host. The object must point to readable memory of at
    // least that header.
    if (!object)
        return nullptr;
    const auto* shape = static_cast<const CMPIString*>(object);  // {hdl, ft}
    const auto* e = static_cast<const Encap*>(shape->hdl);
    return e && e->magic == kMagic ? e : nullptr;
}

// Indexed by the kind's numeric value, so this list must stay in the order of the Kind
// enumeration.
const char* typeNameOf(const Encap& e) {
    static const char* const names[] = {
        "CMPIString",      "CMPIArray",    "CMPIInstance", "CMPIObjectPath", "CMPIArgs",
        "CMPIEnumeration", "CMPIDateTime", "CMPIContext",  "CMPIResult",     "CMPISelectExp",
    };
    return names[static_cast<int>(e.kind)];
}

// Strings give their text, and paths, instances, date-times and arrays their own toString forms.
// Args and contexts are listed as name=value pairs joined by ", ", for example entries a and b
// give "a=…, b=…". Any other kind gives its type name.
std::string describe(const Encap& e) {
    switch (e.kind) {
        case Kind::String: return static_cast<const StringObj&>(e).s;
        case Kind::ObjectPath: return static_cast<const PathObj&>(e).path.toString();
        case Kind::Instance: return static_cast<const InstanceObj&>(e).inst.toString();
        case Kind::DateTime: return static_cast<const DateTimeObj&>(e).dt.text();
        case Kind::Array: {
            const auto& a = static_cast<const ArrayObj&>(e);
            return Value::array(a.elem, a.items).toString();
        }
        case Kind::Args:
        case Kind::Context: {
            const auto& list = e.kind == Kind::Args ? static_cast<const ArgsObj&>(e).args
                                                    : static_cast<const ContextObj&>(e).entries;
            std::string s;
            for (const auto& p : list)
                s += (s.empty() ? "" : ", ") + p.name + "=" + p.value.toString();
            return s;
        }
        default: return typeNameOf(e);
    }
}

// The description is made into a new string in the current arena. A pointer that is not a host
// object gives CMPI_RC_ERR_INVALID_PARAMETER.
CMPIString* eToString(B b, const void* object, CMPIStatus* rc) {
    return upcall(b, rc, static_cast<CMPIString*>(nullptr), [&](HostImpl& h) -> CMPIString* {
        const Encap* e = encapOf(object);
        if (!e) {
            setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
            return nullptr;
        }
        return newString(h, describe(*e));
    });
}

// Needs no broker: the answer comes only from the object's own kind. type must be spelled as the
// CMPI type name, for example "CMPIInstance".
CMPIBoolean eIsOfType(B, const void* object, const char* type, CMPIStatus* rc) {
    const Encap* e = encapOf(object);
    if (!e || !type) {
        setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return 0;
    }
    setRc(rc, CMPI_RC_OK);
    return std::strcmp(typeNameOf(*e), type) == 0;
}

// Returns the same name that eIsOfType compares against, as a new arena string.
CMPIString* eGetType(B b, const void* object, CMPIStatus* rc) {
    return upcall(b, rc, static_cast<CMPIString*>(nullptr), [&](HostImpl& h) -> CMPIString* {
        const Encap* e = encapOf(object);
        if (!e) {
            setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
            return nullptr;
        }
        return newString(h, typeNameOf(*e));
    });
}

// Replaces $0..$9 in `def` by the (type, value) pairs of the argument list.
std::string formatMessage(const char* def, CMPICount count, va_list ap) {
    // Reads at most ten (type tag, value) pairs, since only $0..$9 can be referred to. Each tag
    // decides how the next variadic argument is read. Then every $digit in def is replaced by that
    // argument's text, or left as written when no such argument was read. For example, "Port $0 of
    // $1" with (CMPI_chars "eth0", CMPI_uint32 3) gives "Port eth0 of 3", while "$5" with two
    // arguments stays "$5".
    std::vector<std::string> args;
    for (CMPICount i = 0; i < count && i < 10; ++i) {
        const int type = va_arg(ap, int);
        switch (type) {
            case CMPI_sint32: args.push_back(std::to_string(va_arg(ap, long))); break;
            case CMPI_uint32: args.push_back(std::to_string(va_arg(ap, unsigned long))); break;
            case CMPI_sint64: args.push_back(std::to_string(va_arg(ap, CMPISint64))); break;
            case CMPI_uint64: args.push_back(std::to_string(va_arg(ap, CMPIUint64))); break;
            case CMPI_real64: args.push_back(Value::real64(va_arg(ap, double)).toString()); break;
            case CMPI_boolean: args.push_back(va_arg(ap, int) ? "true" : "false"); break;
            case CMPI_chars: {
                const char* s = va_arg(ap, const char*);
                args.push_back(s ? s : "");
                break;
            }
            case CMPI_string: args.push_back(readString(va_arg(ap, const CMPIString*))); break;
            default: i = count;  // unknown tag: the rest cannot be read safely
        }
    }
    std::string out;
    for (const char* p = def ? def : ""; *p; ++p) {
        if (p[0] == '$' && p[1] >= '0' && p[1] <= '9') {
            const size_t n = static_cast<size_t>(p[1] - '0');
            out += n < args.size() ? args[n] : std::string("$") + p[1];
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// The message-file id is ignored. Formatting happens before upcall because the va_list belongs to
// this frame and must be consumed before va_end. An exception while formatting leaves text empty,
// so the result is then an empty string rather than an error.
CMPIString* eGetMessage(B b, const char*, const char* defMsg, CMPIStatus* rc, CMPICount count,
                        ...) {
    va_list ap;
    va_start(ap, count);
    std::string text;
    try {
        text = formatMessage(defMsg, count, ap);
    } catch (...) {
    }
    va_end(ap);
    return upcall(b, rc, static_cast<CMPIString*>(nullptr),
                  [&](HostImpl& h) { return newString(h, text); });
}

#ifdef CMPI_VER_100
// The line has the form "log[<severity>] <id>: <text>". The C text takes precedence, and the
// CMPIString argument is read only when text is null.
CMPIStatus eLogMessage(B b, CMPISeverity severity, const char* id, const char* text,
                       const CMPIString* string) {
    return upcallStatus(b, [&](HostImpl& h) {
        h.log("log[" + std::to_string(severity) + "] " + str(id) + ": " +
              (text ? std::string(text) : readString(string)));
        return status(CMPI_RC_OK);
    });
}

// Same shape as eLogMessage, with "trace[<level>]" and the component name; both go to the host's
// single log.
CMPIStatus eTrace(B b, CMPILevel level, const char* component, const char* text,
                  const CMPIString* string) {
    return upcallStatus(b, [&](HostImpl& h) {
        h.log("trace[" + std::to_string(level) + "] " + str(component) + ": " +
              (text ? std::string(text) : readString(string)));
        return status(CMPI_RC_OK);
    });
}
#endif

#ifdef CMPI_VER_200
// Error objects are not supported; the caller gets null and CMPI_RC_ERR_NOT_SUPPORTED.
CMPIError* eNewCMPIError(B, const char*, const char*, const char*, const CMPIErrorSeverity,
                         const CMPIErrorProbableCause, const CMPIrc, CMPIStatus* rc) {
    setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    return nullptr;
}

CMPIStatus eOpenMessageFile(B, const char*, CMPIMsgFileHandle* handle) {
    // No message catalogues: every look-up yields the default message.
    if (handle)
        *handle = nullptr;
    return status(CMPI_RC_OK);
}

CMPIStatus eCloseMessageFile(B, const CMPIMsgFileHandle) {
    return status(CMPI_RC_OK);
}

// The handle is ignored, which matches eOpenMessageFile giving out only a null handle. Otherwise
// it behaves exactly like eGetMessage.
CMPIString* eGetMessage2(B b, const char*, const CMPIMsgFileHandle, const char* defMsg,
                         CMPIStatus* rc, CMPICount count, ...) {
    va_list ap;
    va_start(ap, count);
    std::string text;
    try {
        text = formatMessage(defMsg, count, ap);
    } catch (...) {
    }
    va_end(ap);
    return upcall(b, rc, static_cast<CMPIString*>(nullptr),
                  [&](HostImpl& h) { return newString(h, text); });
}
#endif

// ---------------------------------------------------------------------------
// CMPIBrokerExtFT: POSIX threads
// ---------------------------------------------------------------------------
static_assert(sizeof(pthread_t) <= sizeof(void*), "thread handle fits CMPI_THREAD_TYPE");
// Thread keys are passed through by plain conversion in both directions, which needs the two types
// to have the same size.
static_assert(sizeof(pthread_key_t) == sizeof(CMPI_THREAD_KEY_TYPE), "thread key type");

// The platform form of a library name: "Foo" becomes "libFoo.so". sizeof "lib.so" counts its NUL
// (7 bytes), so n covers "lib", the name, ".so" and the terminator: 3 + 7 = 10 bytes for the 9
// characters of "libFoo.so". An allocation failure returns null.
char* xResolveFileName(const char* name) {
    if (!name)
        return nullptr;
    const size_t n = std::strlen(name) + sizeof "lib.so";
    char* r = static_cast<char*>(std::malloc(n));  // the caller frees it
    if (r)
        std::snprintf(r, n, "lib%s.so", name);
    return r;
}

// The pthread_t travels inside the pointer-sized CMPI_THREAD_TYPE, as the static_assert above
// allows. A failed creation returns null. A detached thread's handle must not be passed to
// xJoinThread.
CMPI_THREAD_TYPE xNewThread(CMPI_THREAD_RETURN(CMPI_THREAD_CDECL* start)(void*), void* parm,
                            int detached) {
    pthread_t t;
    if (pthread_create(&t, nullptr, start, parm) != 0)
        return nullptr;
    if (detached)
        pthread_detach(t);
    return reinterpret_cast<CMPI_THREAD_TYPE>(t);
}

// Returns pthread_join's error code (0 on success); the thread's result goes to *ret.
int xJoinThread(CMPI_THREAD_TYPE t, CMPI_THREAD_RETURN* ret) {
    return pthread_join(reinterpret_cast<pthread_t>(t), ret);
}

// pthread_exit does not return, so the int result is never produced.
int xExitThread(CMPI_THREAD_RETURN rc) {
    pthread_exit(rc);
}

// Returns pthread_cancel's error code; the cancellation takes effect at the target's next
// cancellation point.
int xCancelThread(CMPI_THREAD_TYPE t) {
    return pthread_cancel(reinterpret_cast<pthread_t>(t));
}

int xThreadSleep(CMPIUint32 msec) {
    // Splits milliseconds into seconds and nanoseconds: 1500 ms gives 1 s and 500,000,000 ns.
    timespec ts{static_cast<time_t>(msec / 1000), static_cast<long>(msec % 1000) * 1000000L};
    // nanosleep writes the remaining time back into ts, so a sleep interrupted by a signal resumes
    // for only what is left. Any other failure ends the sleep, and the result is 0 regardless.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
    return 0;
}

// A single process-wide mutex serialises every once-call, so two threads racing on the same flag
// run init only once. A nonzero *once means already done.
int xThreadOnce(int* once, void (*init)(void)) {
    static pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&m);
    if (*once == 0) {
        init();
        *once = 1;
    }
    pthread_mutex_unlock(&m);
    return 0;
}

// The key is written only when creation succeeds; the pthread error code is returned either way.
int xCreateThreadKey(CMPI_THREAD_KEY_TYPE* key, void (*cleanup)(void*)) {
    pthread_key_t k;
    const int r = pthread_key_create(&k, cleanup);
    if (r == 0)
        *key = static_cast<CMPI_THREAD_KEY_TYPE>(k);
    return r;
}

int xDestroyThreadKey(CMPI_THREAD_KEY_TYPE key) {
    return pthread_key_delete(key);
}
void* xGetThreadSpecific(CMPI_THREAD_KEY_TYPE key) {
    return pthread_getspecific(key);
}
int xSetThreadSpecific(CMPI_THREAD_KEY_TYPE key, void* v) {
    return pthread_setspecific(key, v);
}

// Broker mutexes are recursive.
CMPI_MUTEX_TYPE xNewMutex(int) {
    // The argument is ignored. The mutex is recursive, so the thread holding it may lock it again,
    // and each lock needs a matching unlock. Null on allocation failure.
    auto* m = new (std::nothrow) pthread_mutex_t;
    if (!m)
        return nullptr;
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(m, &a);
    pthread_mutexattr_destroy(&a);
    return m;
}

// Null is accepted and ignored; otherwise the mutex is destroyed and its storage deleted.
void xDestroyMutex(CMPI_MUTEX_TYPE m) {
    auto* pm = static_cast<pthread_mutex_t*>(m);
    if (!pm)
        return;
    pthread_mutex_destroy(pm);
    delete pm;
}

void xLockMutex(CMPI_MUTEX_TYPE m) {
    pthread_mutex_lock(static_cast<pthread_mutex_t*>(m));
}
void xUnlockMutex(CMPI_MUTEX_TYPE m) {
    pthread_mutex_unlock(static_cast<pthread_mutex_t*>(m));
}

// Default attributes; null on allocation failure, in which case nothing is initialised.
CMPI_COND_TYPE xNewCondition(int) {
    auto* c = new (std::nothrow) pthread_cond_t;
    if (c)
        pthread_cond_init(c, nullptr);
    return c;
}

void xDestroyCondition(CMPI_COND_TYPE c) {
    auto* pc = static_cast<pthread_cond_t*>(c);
    if (!pc)
        return;
    pthread_cond_destroy(pc);
    delete pc;
}

// The mutex must be locked by the calling thread; it is released during the wait and held again on
// return.
int xCondWait(CMPI_COND_TYPE c, CMPI_MUTEX_TYPE m) {
    return pthread_cond_wait(static_cast<pthread_cond_t*>(c), static_cast<pthread_mutex_t*>(m));
}

// `wait` is an absolute time as pthread_cond_timedwait takes it, not a duration; a timeout returns
// ETIMEDOUT.
int xTimedCondWait(CMPI_COND_TYPE c, CMPI_MUTEX_TYPE m, struct timespec* wait) {
    return pthread_cond_timedwait(static_cast<pthread_cond_t*>(c), static_cast<pthread_mutex_t*>(m),
                                  wait);
}

// Wakes at most one waiter; with no waiter the signal is lost.
int xSignalCondition(CMPI_COND_TYPE c) {
    return pthread_cond_signal(static_cast<pthread_cond_t*>(c));
}

// ---------------------------------------------------------------------------
// CMPIBrokerMemFT: allocations live in the current arena like objects do.
// ---------------------------------------------------------------------------
#ifdef CMPI_VER_200
constexpr std::uint32_t kMarkMagic = 0x4b52414d;  // "MARK"

// A mark is itself a node in the current arena. The handle given to the provider is the mark, and
// mRelease recognises it by kMarkMagic.
struct GcMark : Node {
    std::uint32_t magic = kMarkMagic;
    ~GcMark() override { magic = 0; }
};

// Guards gBlocks, which any thread may change through the memory functions.
std::mutex gMemMutex;
// Maps every pointer handed out by mMalloc, mCalloc, mStrDup and mRealloc to its arena node, so
// mFree and mRealloc can find the node from the raw pointer.
std::unordered_map<void*, struct MemBlock*> gBlocks;

// Registers its pointer on construction. Destruction unregisters and frees it, so the pointer
// leaves the map whether the block goes through mFree or through the arena being released.
struct MemBlock : Node {
    explicit MemBlock(void* p) : ptr(p) {
        std::lock_guard<std::mutex> g(gMemMutex);
        gBlocks[ptr] = this;
    }
    ~MemBlock() override {
        {
            std::lock_guard<std::mutex> g(gMemMutex);
            gBlocks.erase(ptr);
        }
        std::free(ptr);
    }
    void* ptr;
};

// Null for a pointer these functions did not hand out or that has already been freed.
MemBlock* blockOf(void* p) {
    std::lock_guard<std::mutex> g(gMemMutex);
    auto it = gBlocks.find(p);
    return it == gBlocks.end() ? nullptr : it->second;
}

// The mark records a point in the current arena's sequence; everything made there after it can
// later be released together.
CMPIGcStat* mMark(B b, CMPIStatus* rc) {
    return upcall(b, rc, static_cast<CMPIGcStat*>(nullptr), [&](HostImpl& h) {
        return static_cast<CMPIGcStat*>(make<GcMark>(h.currentArena()));
    });
}

// Only a live mark with an owning arena is accepted; anything else gives
// CMPI_RC_ERR_INVALID_HANDLE. For example, a mark with seq 7 calls freeAfter(6), releasing nodes
// 7, 8 and so on.
CMPIStatus mRelease(B, const CMPIGcStat* gc) {
    auto* m = static_cast<GcMark*>(const_cast<CMPIGcStat*>(gc));
    if (!m || m->magic != kMarkMagic || !m->owner)
        return status(CMPI_RC_ERR_INVALID_HANDLE);
    m->owner->freeAfter(m->seq - 1);  // the mark and everything made after it
    return status(CMPI_RC_OK);
}

// Hands the malloc'd pointer to a MemBlock owned by the current arena. Without a valid host, or
// when the node cannot be made, the memory is freed at once and null returned, so the caller never
// holds memory no arena owns.
void* adoptBlock(B b, void* p) {
    if (!p)
        return nullptr;
    HostImpl* h = HostImpl::of(b);
    if (!h) {
        std::free(p);
        return nullptr;
    }
    try {
        h->currentArena().adopt(new MemBlock(p));
        return p;
    } catch (...) {
        std::free(p);
        return nullptr;
    }
}

// Null from malloc passes through adoptBlock as null.
void* mMalloc(B b, size_t n) {
    return adoptBlock(b, std::malloc(n));
}
// Zeroed memory as std::calloc gives it; a failed allocation returns null.
void* mCalloc(B b, size_t n, size_t s) {
    return adoptBlock(b, std::calloc(n, s));
}
// A null source gives null; a failed strdup reaches adoptBlock as null and also gives null.
char* mStrDup(B b, const char* s) {
    return s ? static_cast<char*>(adoptBlock(b, strdup(s))) : nullptr;
}

// Pointers not in gBlocks are ignored. destroy removes the node from its arena, and the MemBlock
// destructor frees the memory.
void mFree(B, void* p) {
    if (MemBlock* blk = p ? blockOf(p) : nullptr)
        destroy(blk);
}

// A null pointer behaves as mMalloc; an unknown one returns null and leaves it untouched. The lock
// is held from before std::realloc until the map names q, so no other thread sees the block's old
// pointer once it may be gone. If std::realloc fails, p stays valid and registered. The node stays
// in its arena; only its pointer changes.
void* mRealloc(B b, void* p, size_t n) {
    if (!p)
        return mMalloc(b, n);
    MemBlock* blk = blockOf(p);
    if (!blk)
        return nullptr;
    std::lock_guard<std::mutex> g(gMemMutex);
    try {
        gBlocks.reserve(gBlocks.size() + 1);  // the insertion below cannot throw then
    } catch (...) {
        return nullptr;
    }
    void* q = std::realloc(p, n);
    if (!q)
        return nullptr;
    gBlocks.erase(p);
    blk->ptr = q;
    gBlocks.emplace(q, blk);
    return q;
}

// Instantiated once per encapsulated type for the memory table. A handle that is not an object of
// kind O is ignored.
template <class O>
void mFreeObject(B, typename O::CType* c) {
    if (O* o = objectOf<O>(c))
        destroy(o);
}
#endif

}  // namespace

// Positional initialiser, so entries must follow CMPIBrokerFT's member order. HostImpl::of also
// uses this table's address to recognise brokers made by this host.
CMPIBrokerFT gBrokerFT = {
    CMPI_MB_Class_1 | CMPI_MB_Supports_IndicationMI | CMPI_MB_OSEncapsulationSupport,
    CMPICurrentVersion,
    "tvrnhost",
    bPrepareAttachThread,
    bAttachThread,
    bDetachThread,
    bDeliverIndication,
    bEnumInstanceNames,
    bGetInstance,
    bCreateInstance,
    bModifyInstance,
    bDeleteInstance,
    bExecQuery,
    bEnumInstances,
    bAssociators,
    bAssociatorNames,
    bReferences,
    bReferenceNames,
    bInvokeMethod,
    bSetProperty,
    bGetProperty,
};

// Positional as well; the conditional entries keep the layout matching the members the CMPI
// headers declare for the version built against.
CMPIBrokerEncFT gBrokerEncFT = {
    CMPICurrentVersion,
    eNewInstance,
    eNewObjectPath,
    eNewArgs,
    eNewString,
    eNewArray,
    eNewDateTime,
    eNewDateTimeFromBinary,
    eNewDateTimeFromChars,
    eNewSelectExp,
    eClassPathIsA,
    eToString,
    eIsOfType,
    eGetType,
#ifdef CMPI_VER_85
    eGetMessage,
#endif
#ifdef CMPI_VER_100
    eLogMessage,
    eTrace,
#else
    nullptr,
#endif
#ifdef CMPI_VER_200
    eNewCMPIError,
    eOpenMessageFile,
    eCloseMessageFile,
    eGetMessage2,
#endif
};

#ifdef CMPI_VER_90
// Thread, key, mutex and condition services, in CMPIBrokerExtFT's member order.
CMPIBrokerExtFT gBrokerExtFT = {
    CMPICurrentVersion, xResolveFileName,   xNewThread,        xJoinThread,      xExitThread,
    xCancelThread,      xThreadSleep,       xThreadOnce,       xCreateThreadKey, xDestroyThreadKey,
    xGetThreadSpecific, xSetThreadSpecific, xNewMutex,         xDestroyMutex,    xLockMutex,
    xUnlockMutex,       xNewCondition,      xDestroyCondition, xCondWait,        xTimedCondWait,
    xSignalCondition,
};
#endif

#ifdef CMPI_VER_200
// The object-free entries take the order of CMPIBrokerMemFT's free functions, one mFreeObject
// instantiation per encapsulated type.
CMPIBrokerMemFT gBrokerMemFT = {
    CMPICurrentVersion,
    mMark,
    mRelease,
    mMalloc,
    mCalloc,
    mRealloc,
    mStrDup,
    mFree,
    mFreeObject<InstanceObj>,
    mFreeObject<PathObj>,
    mFreeObject<ArgsObj>,
    mFreeObject<StringObj>,
    mFreeObject<ArrayObj>,
    mFreeObject<DateTimeObj>,
    mFreeObject<SelectExpObj>,
};
#endif

// hdl points back at the host so that every up-call can recover it through HostImpl::of. The
// tables themselves are shared by all hosts.
void initBroker(HostImpl& h) {
    h.broker.hdl = &h;
    h.broker.bft = &gBrokerFT;
    h.broker.eft = &gBrokerEncFT;
#ifdef CMPI_VER_90
    h.broker.xft = &gBrokerExtFT;
#endif
#ifdef CMPI_VER_200
    h.broker.mft = &gBrokerMemFT;
#endif
}

// A broker is accepted only when its table is gBrokerFT and its handle is set. Anything else gives
// null, which upcall reports as CMPI_RC_ERR_INVALID_HANDLE.
HostImpl* HostImpl::of(const CMPIBroker* b) {
    if (!b || b->bft != &gBrokerFT || !b->hdl)
        return nullptr;
    return static_cast<HostImpl*>(b->hdl);
}

}  // namespace detail
}  // namespace tvrnhost
