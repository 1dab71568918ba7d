/*
 * Implements the command-line front end that turns arguments into requests against a Host and
 * prints the answers as MOF text or object paths. run parses the leading options into an
 * Invocation, builds a Host, and only for commands marked usesModule loads the module, seeds
 * stores, executes and unloads, in that order. execute looks the command up in the kCommands
 * table, checks its arguments with splitArgs and calls its handler with an Env that bundles the
 * host, invocation and output streams. Request failures print one "tvrncli:" line and give status
 * 1; argument errors print usage and give 2. The script command calls execute again for each line
 * against the same loaded host.
 */
#include "host/cli.h"

#include <cmpidt.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "host/mof.h"

namespace tvrnhost {
namespace cli {

// Puts the module beside the executable's directory, e.g. "/opt/t/bin/tvrncli" gives
// "/opt/t/bin/../lib/libtvrnprovider.so", and a path without '/' gives
// "./../lib/libtvrnprovider.so"; reg is set only when the build defines TVRN_DEFAULT_REG.
Defaults defaultsFor(const std::string& exePath) {
    Defaults d;
    const size_t slash = exePath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : exePath.substr(0, slash);
    d.module = dir + "/../lib/libtvrnprovider.so";
#ifdef TVRN_DEFAULT_REG
    d.reg = TVRN_DEFAULT_REG;
#endif
    return d;
}

// ---------------------------------------------------------------------------
// Printing
// ---------------------------------------------------------------------------
std::string formatInstance(const Instance& inst) {
    // The path goes on a MOF comment line above the instance, so the output stays readable MOF.
    return "// " + inst.path().toString() + '\n' + mofInstance(inst);
}

std::string formatInstances(const std::vector<Instance>& items) {
    std::string s;
    for (size_t i = 0; i < items.size(); ++i) {
        // A blank line separates instances, none before the first: three instances get two
        // separators, the same layout Answer::add produces.
        if (i)
            s += '\n';
        s += formatInstance(items[i]);
    }
    return s;
}

std::string formatPaths(const std::vector<ObjectPath>& items) {
    std::string s;
    // Every path ends with its own newline; an empty list gives an empty string.
    for (const auto& p : items)
        s += p.toString() + '\n';
    return s;
}

std::string formatMethodResult(const MethodResult& r) {
    // ReturnValue always comes first, then the output arguments in the order the result holds
    // them.
    std::string s = "ReturnValue = " + mofValue(r.returnValue) + ";\n";
    for (const auto& arg : r.out)
        s += arg.name + " = " + mofValue(arg.value) + ";\n";
    return s;
}

std::string formatFailure(const Status& st) {
    // Reads as the code's name and then its number in parentheses, e.g. "tvrncli: NAME (5):
    // message".
    std::string s = "tvrncli: " + rcName(st.rc) + " (" + std::to_string(st.rc) + ")";
    if (!st.msg.empty()) {
        std::string msg = st.msg;
        // Newlines in the message become blanks, so that a failure is always exactly one line.
        std::replace(msg.begin(), msg.end(), '\n', ' ');
        s += ": " + msg;
    }
    return s;
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------
namespace {

// A command's own arguments: positional ones and --name value options.
struct CommandArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    // Gives an empty string both for a missing option and for one given as ""; a handler that must
    // tell them apart checks options.count, as ind does for --count.
    std::string option(const std::string& name) const {
        auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
    // Requires i <= positional.size(); the minArgs of the commands that call it (ci and mi take at
    // least 1, cm at least 2) guarantee that.
    std::vector<std::string> from(size_t i) const {
        return std::vector<std::string>(positional.begin() + static_cast<long>(i),
                                        positional.end());
    }
};

// Holds references only, so an Env is valid only for the one execute call that builds it.
struct Env {
    Host& host;
    const Invocation& inv;
    std::ostream &out, &err;
};

using Handler = int (*)(Env&, const CommandArgs&);

// One row of the command table; splitArgs enforces options, minArgs and maxArgs, run reads
// usesModule to decide whether to load the module, and usage skips rows marked hidden.
struct Command {
    const char* name;
    const char* synopsis;  // the arguments, as in the help text
    const char* summary;
    std::vector<std::string> options;  // --name VALUE options it accepts
    size_t minArgs, maxArgs;           // positional arguments
    bool usesModule;
    bool hidden;  // an alias left out of the help text
    Handler run;
};

// Always returns 1, so handlers can return its result directly as their exit status.
int failed(std::ostream& err, const Status& st) {
    err << formatFailure(st) << '\n';
    return 1;
}

// Prints what a request returned, or its failure.
template <class R, class Print>
int report(Env& e, const R& r, Print print) {
    // r is passed on where a Status is expected, so every result type used here must also serve as
    // its own status.
    if (!r.ok())
        return failed(e.err, r);
    e.out << print(r);
    return 0;
}

int reportStatus(Env& e, const Status& st) {
    return st.ok() ? 0 : failed(e.err, st);
}

// Reports a bad path with the user's text and drops the parser's own "object path: " prefix, so
// the message does not name the path twice.
ObjectPath pathArg(const Env& e, const std::string& text) {
    ObjectPath p;
    try {
        p = ObjectPath::parse(text);
    } catch (const ParseError& x) {
        std::string why = x.what();
        const std::string prefix = "object path: ";
        if (why.compare(0, prefix.size(), prefix) == 0)
            why.erase(0, prefix.size());
        throw ParseError("malformed object path '" + text + "': " + why);
    }
    // A path written without a namespace takes the one from -n, so "Cls.Id=1" is resolved in the
    // request's namespace.
    if (p.nameSpace().empty())
        p.setNameSpace(e.inv.nameSpace);
    return p;
}

// Writes an answer of many items as formatInstances and formatPaths would,
// item by item as the providers return them, so that nothing grows with the
// answer. The first kHeld bytes are held back: a request that fails before
// it has said that much prints only its failure, as when answers were
// collected first; one that fails later leaves what was written.
class Answer {
public:
    explicit Answer(Env& e) : e_(e) {}

    // An Instance item is laid out as formatInstance with the blank-line separator; every other
    // item is taken as a reference and written as one path line.
    void add(Value&& item) {
        if (item.type() == Type::Instance) {
            // items_ counts instances only; it decides whether a separator goes before the next
            // one.
            if (items_++)
                held_ += '\n';
            held_ += formatInstance(item.asInstance());
        } else {
            held_ += item.asReference().toString();
            held_ += '\n';
        }
        // Once 1 MiB (1 << 20 bytes) has gathered it is written out, so memory stays bounded
        // however many items come.
        if (held_.size() >= kHeld)
            flush();
    }

    // On failure the text still held, less than kHeld, is dropped and only the failure is printed;
    // anything flushed earlier stays on the output.
    int finish(const Status& st) {
        if (!st.ok())
            return failed(e_.err, st);
        flush();
        return 0;
    }

    // The sink captures this, so the Answer must outlive the request; each handler builds it
    // before the host call and finishes after it.
    ItemSink sink() {
        return [this](Value&& item) { add(std::move(item)); };
    }

private:
    static constexpr size_t kHeld = 1 << 20;
    void flush() {
        e_.out << held_;
        held_.clear();
    }
    Env& e_;
    std::string held_;
    size_t items_ = 0;
};

// positional[0] exists because the table gives ei and ein exactly one argument.
int cmdEnumerate(Env& e, const CommandArgs& a) {
    Answer answer(e);
    return answer.finish(
        e.host.enumerateInstances(e.inv.nameSpace, a.positional[0], e.inv.props, answer.sink()));
}

int cmdEnumerateNames(Env& e, const CommandArgs& a) {
    Answer answer(e);
    return answer.finish(
        e.host.enumerateInstanceNames(e.inv.nameSpace, a.positional[0], answer.sink()));
}

int cmdGet(Env& e, const CommandArgs& a) {
    return report(e, e.host.getInstance(pathArg(e, a.positional[0]), e.inv.props),
                  [](const InstanceResult& r) { return formatInstance(r.instance); });
}

int cmdDelete(Env& e, const CommandArgs& a) {
    return reportStatus(e, e.host.deleteInstance(pathArg(e, a.positional[0])));
}

// The instance of `ci` and `mi`: keys from the path, then the assignments.
Instance assignedInstance(Env& e, const CommandArgs& a, std::vector<std::string>& names) {
    // Key values are set first so that an assignment of the same name overrides them; names
    // collects only the assigned names, so mi asks to modify those and not the keys. "mi Cls.Id=1
    // Size=5" sends Id=1 and Size=5 with names {"Size"}.
    Instance inst(pathArg(e, a.positional[0]));
    for (const auto& k : inst.path().keys())
        inst.set(k.name, k.value);
    for (auto& prop : parseAssignments(a.from(1))) {
        names.push_back(prop.name);
        inst.set(prop.name, prop.value);
    }
    return inst;
}

int cmdCreate(Env& e, const CommandArgs& a) {
    std::vector<std::string> names;
    // A successful create prints the path the provider returns, which may differ from the PATH
    // argument.
    return report(e, e.host.createInstance(assignedInstance(e, a, names)),
                  [](const PathResult& r) { return r.path.toString() + '\n'; });
}

int cmdModify(Env& e, const CommandArgs& a) {
    std::vector<std::string> names;
    const Instance inst = assignedInstance(e, a, names);
    return reportStatus(e, e.host.modifyInstance(inst, names));
}

// ai, ain, ri and rin: the association request of `op` with the command's
// options (the association class of ri and rin is --result-class).
int associationCommand(Env& e, const CommandArgs& a, AssocOp op) {
    // For ri and rin, --result-class fills the association-class slot and the result class and
    // result role stay empty; e.g. "ri P --result-class A" sends association class A.
    const bool refs = op == AssocOp::References || op == AssocOp::ReferenceNames;
    const bool names = op == AssocOp::AssociatorNames || op == AssocOp::ReferenceNames;
    AssocQuery q{op,
                 pathArg(e, a.positional[0]),
                 a.option(refs ? "result-class" : "assoc"),
                 refs ? "" : a.option("result-class"),
                 a.option("role"),
                 refs ? "" : a.option("result-role"),
                 names ? std::nullopt : e.inv.props};
    const Type wanted = names ? Type::Reference : Type::Instance;
    Answer answer(e);
    // Only non-null items of the expected type, references for names and instances otherwise,
    // reach the Answer; anything else from the provider is skipped without a message.
    return answer.finish(e.host.associations(q, [&](Value&& v) {
        if (v.type() == wanted && !v.isNull())
            answer.add(std::move(v));
    }));
}

int cmdAssociators(Env& e, const CommandArgs& a) {
    return associationCommand(e, a, AssocOp::Associators);
}

int cmdAssociatorNames(Env& e, const CommandArgs& a) {
    return associationCommand(e, a, AssocOp::AssociatorNames);
}

int cmdReferences(Env& e, const CommandArgs& a) {
    return associationCommand(e, a, AssocOp::References);
}

int cmdReferenceNames(Env& e, const CommandArgs& a) {
    return associationCommand(e, a, AssocOp::ReferenceNames);
}

int cmdCallMethod(Env& e, const CommandArgs& a) {
    const ObjectPath p = pathArg(e, a.positional[0]);
    // positional[1] is the method name; input arguments start at the third positional word.
    const PropertyVector in = parseAssignments(a.from(2));
    return report(e, e.host.invokeMethod(p, a.positional[1], in), formatMethodResult);
}

// The indication as printed: only the properties of --props, when given.
Instance shownIndication(const Env& e, Instance inst) {
    // Without --props the indication is printed whole; with it, names are matched ignoring case.
    if (!e.inv.props)
        return inst;
    std::vector<std::string> drop;
    for (const auto& prop : inst.properties())
        if (std::none_of(e.inv.props->begin(), e.inv.props->end(),
                         [&](const std::string& n) { return equalsIgnoreCase(n, prop.name); }))
            drop.push_back(prop.name);
    // Names are collected first and removed afterwards, so nothing is removed from the property
    // list while it is being walked.
    for (const auto& name : drop)
        inst.remove(name);
    return inst;
}

size_t countArg(const std::string& text) {
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    // Rejects "", trailing text such as "3x" (end points at 'x'), a leading '-' (which strtoull
    // would turn into a huge value) and 0.
    if (text.empty() || !end || *end || text[0] == '-' || n == 0)
        throw ParseError("--count must be a positive number");
    return size_t(n);
}

// A JSON string holding `text`.
std::string jsonQuoted(const std::string& text) {
    std::string q = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            q += '\\';
            q += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            q += escaped;
        } else {
            q += c;
        }
    }
    return q + '"';
}

// The management tunnel: a JSON-RPC request for METHOD with PARAMS (JSON
// text, [] when left out) to executeMethod of the module's agent service;
// prints the response.
int cmdRpc(Env& e, const CommandArgs& a) {
    // The agent service is looked up by name in the -n namespace, and the first name returned is
    // used.
    const Result<ObjectPath> agents =
        e.host.enumerateInstanceNames(e.inv.nameSpace, "TAVRIN_AgentService");
    if (!agents.ok())
        return failed(e.err, agents);
    if (agents.items.empty())
        return failed(e.err, Status{CMPI_RC_ERR_NOT_FOUND, "no TAVRIN_AgentService instance"});
    // PARAMS goes into the request as written, without checking; "rpc status" sends {"version":
    // "1.1", "id": 1, "method": "status", "params": []}.
    const std::string params = a.positional.size() > 1 ? a.positional[1] : "[]";
    const std::string request =
        "{\"version\": \"1.1\", \"id\": 1, \"method\": " + jsonQuoted(a.positional[0]) +
        ", \"params\": " + params + "}";
    const MethodResult r = e.host.invokeMethod(agents.items.front(), "executeMethod",
                                               {Property{"request", Value::string(request)}});
    if (!r.ok())
        return failed(e.err, r);
    // The method must return a non-null "response" output; its absence counts as a failure even
    // when the call itself succeeded.
    const Value* response = findProperty(r.out, "response");
    if (response == nullptr || response->isNull())
        return failed(e.err, Status{CMPI_RC_ERR_FAILED, "executeMethod gave no response"});
    e.out << response->asString();
    // A newline is added only when the response lacks one, so the output always ends a line.
    if (response->asString().empty() || response->asString().back() != '\n')
        e.out << '\n';
    return 0;
}

int cmdIndications(Env& e, const CommandArgs& a) {
    // Ten seconds unless a second positional gives another non-negative number.
    double seconds = 10;
    if (a.positional.size() == 2) {
        char* end = nullptr;
        seconds = std::strtod(a.positional[1].c_str(), &end);
        if (!end || *end || seconds < 0)
            throw ParseError("SECONDS must be a non-negative number");
    }
    // Without --count, SIZE_MAX lets the loop end only at the deadline.
    const size_t count = a.options.count("count") ? countArg(a.option("count")) : SIZE_MAX;
    const std::string &ns = e.inv.nameSpace, &cls = a.positional[0];
    // Indications from earlier requests are cleared so that printed can index host.indications()
    // from zero.
    e.host.clearIndications();
    Status st = e.host.subscribe(ns, cls);
    if (!st.ok())
        return failed(e.err, st);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    size_t printed = 0;
    while (printed < count) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            break;
        // Waits for at least printed + 1 indications in all, or until the remaining time runs out,
        // whichever comes first.
        e.host.waitForIndications(
            printed + 1, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
        // Takes the full list each round and prints only the entries past printed, each flushed at
        // once so they show up while waiting.
        const auto all = e.host.indications();
        for (; printed < all.size() && printed < count; ++printed)
            e.out << (printed ? "\n" : "")
                  << formatInstance(shownIndication(e, all[printed].instance)) << std::flush;
    }
    // Unsubscribes whatever the loop did; a failed unsubscribe alone gives status 1.
    const int rc = reportStatus(e, e.host.unsubscribe(ns, cls));
    // With --count, too few arrivals fail even when unsubscribing worked, e.g. "1 of 3 indications
    // arrived within 10 s".
    if (count != SIZE_MAX && printed < count) {
        e.err << "tvrncli: " << printed << " of " << count << " indications arrived within "
              << seconds << " s\n";
        return 1;
    }
    return rc;
}

// Waits until an instance of CLASS has PROP=VALUE (compared as MOF text, so
// JobState=7 matches a uint16 7), enumerating the class every 100 ms, for at
// most SECONDS (default 60). Prints nothing; running out of time fails.
int cmdWait(Env& e, const CommandArgs& a) {
    const std::string& cls = a.positional[0];
    // parseAssignments throws unless it gets exactly NAME=VALUE, so wanted[0] exists.
    const PropertyVector wanted = parseAssignments({a.positional[1]});
    const std::string value = mofValue(wanted[0].value);
    const std::string limit = a.positional.size() == 3 ? a.positional[2] : "60";
    char* end = nullptr;
    const double seconds = std::strtod(limit.c_str(), &end);
    if (!end || *end || seconds < 0)
        throw ParseError("SECONDS must be a non-negative number");
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    for (;;) {
        // Each round enumerates the whole class with every property.
        const auto r = e.host.enumerateInstances(e.inv.nameSpace, cls);
        if (!r.ok())
            return failed(e.err, r);
        for (const auto& inst : r.items) {
            const Value* v = inst.get(wanted[0].name);
            if (v != nullptr && mofValue(*v) == value)
                return 0;
        }
        // The deadline is checked only after a full round, so even 0 seconds makes one
        // enumeration.
        if (std::chrono::steady_clock::now() >= deadline)
            return failed(
                e.err, Status{CMPI_RC_ERR_FAILED,
                              "no " + cls + " with " + a.positional[1] + " after " + limit + " s"});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// With no catalog a static empty one stands in: classes prints nothing and gc fails with an
// invalid-class status.
const ClassCatalog& catalog(const Env& e) {
    static const struct None : ClassCatalog {
        std::vector<std::string> classNames() const override { return {}; }
        std::optional<std::string> classMof(const std::string&) const override {
            return std::nullopt;
        }
    } none;
    return e.inv.catalog ? *e.inv.catalog : none;
}

int cmdClasses(Env& e, const CommandArgs&) {
    for (const auto& name : catalog(e).classNames())
        e.out << name << '\n';
    return 0;
}

int cmdGetClass(Env& e, const CommandArgs& a) {
    const auto mof = catalog(e).classMof(a.positional[0]);
    if (!mof)
        return failed(e.err, Status{CMPI_RC_ERR_INVALID_CLASS, "no class " + a.positional[0]});
    e.out << *mof;
    return 0;
}

// One line of a script in words: blanks separate, '...' and "..." quote,
// a backslash takes the next character as it is.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && quote != '\'') {
            // A backslash with nothing after it is an error, not a literal backslash.
            if (++i >= line.size())
                throw ParseError("a backslash ends the line");
            word += line[i];
            inWord = true;
        } else if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote)
        throw ParseError(std::string("unclosed ") + quote);
    if (inWord)
        words.push_back(word);
    return words;
}

// Runs each line of a script as a command of its own against the host that
// is already loaded, so that what one command changes the next one sees.
// Lines may start with the per-request options -n and --props;
// blank lines and lines starting with '#' are skipped. Every line runs; the
// exit status is the highest of them.
int cmdScript(Env& e, const CommandArgs& a) {
    const std::string& file = a.positional[0];
    std::ifstream f;
    // "-" reads standard input; any other name must open or the script fails before any line runs.
    if (file != "-") {
        f.open(file);
        if (!f)
            return failed(e.err, Status{CMPI_RC_ERR_FAILED, file + ": cannot open"});
    }
    std::istream& in = file == "-" ? std::cin : f;
    // The outer invocation's settings serve as each line's defaults, so a line can be checked for
    // changing them.
    Defaults d;
    d.module = e.inv.module;
    d.reg = e.inv.reg;
    d.nameSpace = e.inv.nameSpace;
    d.catalog = e.inv.catalog;
    int worst = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Blank lines count carriage returns as blanks, so files with CRLF endings skip their
        // empty lines too.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // Stays 2 when the line fails to parse, matching execute's status for argument errors.
        int rc = 2;
        try {
            Invocation inv = parseInvocation(splitWords(line), d);
            // A line without --props takes the outer invocation's list.
            if (!inv.props)
                inv.props = e.inv.props;
            // Module, registration, seeds, principal and class defaults are fixed when the host is
            // built and loaded, so a line that changes any of them is rejected; a principal other
            // than root counts as a change.
            if (inv.module != d.module || inv.reg != d.reg || !inv.seeds.empty() ||
                inv.principal != "root" || !inv.classDefaults)
                throw ParseError(
                    "--module, --reg, --seed, --principal and --no-class-defaults are "
                    "options of the whole script");
            if (inv.command == "script")
                throw ParseError("a script cannot run a script");
            // Runs on the already loaded host, so stores and provider state carry over from line
            // to line.
            rc = execute(e.host, inv, e.out, e.err);
        } catch (const ParseError& x) {
            e.err << "tvrncli: " << file << ":" << number << ": " << x.what() << '\n';
        }
        // The script's status is the highest line status: lines ending 0, 1 and 2 give 2.
        worst = std::max(worst, rc);
    }
    return worst;
}

int cmdHelp(Env& e, const CommandArgs&) {
    e.out << usage();
    return 0;
}

// The --name options that splitArgs accepts for ai/ain and ri/rin.
const std::vector<std::string> kAssocOptions = {"assoc", "result-class", "role", "result-role"};
const std::vector<std::string> kRefOptions = {"result-class", "role"};

// Order here is the order of the help text; im is a hidden alias of cm, and gc, classes and help
// run without loading the module.
const Command kCommands[] = {
    {"ei", "CLASS", "enumerate instances", {}, 1, 1, true, false, cmdEnumerate},
    {"ein", "CLASS", "enumerate instance names", {}, 1, 1, true, false, cmdEnumerateNames},
    {"gi", "PATH", "get an instance", {}, 1, 1, true, false, cmdGet},
    {"ci",
     "PATH [PROP=VALUE]...",
     "create an instance (keys from PATH)",
     {},
     1,
     SIZE_MAX,
     true,
     false,
     cmdCreate},
    {"mi",
     "PATH [PROP=VALUE]...",
     "modify the listed properties of an instance",
     {},
     1,
     SIZE_MAX,
     true,
     false,
     cmdModify},
    {"di", "PATH", "delete an instance", {}, 1, 1, true, false, cmdDelete},
    {"ai", "PATH [--assoc C] [--result-class C] [--role R] [--result-role R]",
     "associated instances", kAssocOptions, 1, 1, true, false, cmdAssociators},
    {"ain", "PATH [same options as ai]", "associated instance names", kAssocOptions, 1, 1, true,
     false, cmdAssociatorNames},
    {"ri", "PATH [--result-class ASSOC] [--role R]", "referencing association instances",
     kRefOptions, 1, 1, true, false, cmdReferences},
    {"rin", "PATH [same options as ri]", "referencing association names", kRefOptions, 1, 1, true,
     false, cmdReferenceNames},
    {"cm",
     "PATH METHOD [ARG=VALUE]...",
     "call a method, print return value and outputs",
     {},
     2,
     SIZE_MAX,
     true,
     false,
     cmdCallMethod},
    {"im", "PATH METHOD [ARG=VALUE]...", "", {}, 2, SIZE_MAX, true, true, cmdCallMethod},
    {"rpc",
     "METHOD [PARAMS]",
     "call a management method (PARAMS: a JSON array), print the response",
     {},
     1,
     2,
     true,
     false,
     cmdRpc},
    {"ind",
     "CLASS [SECONDS] [--count N]",
     "subscribe and print indications for SECONDS (default 10) or until N came",
     {"count"},
     1,
     2,
     true,
     false,
     cmdIndications},
    {"wait",
     "CLASS PROP=VALUE [SECONDS]",
     "wait until an instance of CLASS has PROP=VALUE (default 60 s)",
     {},
     2,
     3,
     true,
     false,
     cmdWait},
    {"gc",
     "CLASS",
     "print a class of the module's class schema as MOF",
     {},
     1,
     1,
     false,
     false,
     cmdGetClass},
    {"classes",
     "",
     "list the classes of the module's class schema",
     {},
     0,
     0,
     false,
     false,
     cmdClasses},
    {"script",
     "FILE",
     "run each line of FILE (- for standard input) as a command, in one process",
     {},
     1,
     1,
     true,
     false,
     cmdScript},
    {"help", "", "this text", {}, 0, 0, false, false, cmdHelp},
};

// Linear search by exact name; returns a pointer into the static table, or nullptr for an unknown
// name.
const Command* findCommand(const std::string& name) {
    for (const auto& c : kCommands)
        if (name == c.name)
            return &c;
    return nullptr;
}

// Notes on the argument kinds, shown with the usage of the commands that
// take them.
const struct {
    const char* word;
    const char* note;
} kNotes[] = {
    {"PATH", "PATH: [//host/][namespace:]Class.Key=\"value\",Key2=5 (namespace defaults to -n)\n"},
    {"VALUE",
     "VALUE: \"text\", 5, -1, 2.5, TRUE, NULL, {1, 2}, or typed as uint16:5,\n"
     "       datetime:\"20240101000000.000000+000\", string[]:{\"a\"}; a bare word is a\n"
     "       string; a reference is a quoted PATH\n"},
};

// Adds each note whose word appears anywhere in the synopsis, so ci gets both PATH and VALUE, and
// cm gets VALUE through "ARG=VALUE".
std::string commandUsage(const Command& c) {
    std::string s = std::string("usage: tvrncli [OPTIONS] ") + c.name;
    if (*c.synopsis)
        s += std::string(" ") + c.synopsis;
    s += '\n';
    for (const auto& n : kNotes)
        if (std::string(c.synopsis).find(n.word) != std::string::npos)
            s += n.note;
    return s;
}

// Every word starting with "--" is an option that must be in the command's list, and the next word
// is always its value; a later repeat overwrites an earlier one. Other words, single-dash ones
// included, are positional, and their count is checked at the end.
CommandArgs splitArgs(const Command& c, const std::vector<std::string>& args) {
    CommandArgs r;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.compare(0, 2, "--") != 0) {
            r.positional.push_back(a);
            continue;
        }
        const std::string name = a.substr(2);
        if (std::find(c.options.begin(), c.options.end(), name) == c.options.end())
            throw ParseError("unknown option " + a);
        if (i + 1 >= args.size())
            throw ParseError(a + " needs a value");
        r.options[name] = args[++i];
    }
    if (r.positional.size() < c.minArgs || r.positional.size() > c.maxArgs)
        throw ParseError(std::string("wrong number of arguments for ") + c.name);
    return r;
}

// Empty items are dropped, so "a,,b," gives {a, b} and "" gives an empty list.
std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> r;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ','))
        if (!item.empty())
            r.push_back(item);
    return r;
}

// Reads the whole file; an unreadable one raises a ParseError naming the path.
std::string readFile(const std::string& path) {
    std::ifstream f(path);
    if (!f)
        throw ParseError(path + ": cannot open");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

std::string usage() {
    std::string s =
        "usage: tvrncli [OPTIONS] COMMAND ARGS\n"
        "\n"
        "options:\n"
        "  --module PATH      provider library (default: lib/libtvrnprovider.so beside bin/)\n"
        "  --reg FILE         registration file\n"
        "  -n NAMESPACE       namespace of requests and of paths without one\n"
        "  --props P1,P2,...  properties to return\n"
        "  --principal NAME   user the requests run as (default: root)\n"
        "  --no-class-defaults\n"
        "                     new instances start empty, not with the class defaults\n"
        "                     (a property the module leaves unset shows as missing)\n"
        "  --seed FILE        instances for classes that no provider serves, typed:\n"
        "                       instance ns:Class.Key=\"v\" {\n"
        "                           string Key = \"v\";\n"
        "                           uint16[] Codes = {2, 3};\n"
        "                       }\n"
        "\n"
        "commands:\n";
    // Width of the name column: "  ei CLASS" is padded to 32 characters; an entry of 31 or more
    // characters moves its summary to the next line, indented by 32.
    const size_t column = 32;
    for (const auto& c : kCommands) {
        if (c.hidden)
            continue;
        std::string line = std::string("  ") + c.name + (*c.synopsis ? " " : "") + c.synopsis;
        if (line.size() + 2 > column)
            line += '\n' + std::string(column, ' ');
        else
            line.resize(column, ' ');
        s += line + c.summary + '\n';
    }
    s += '\n';
    for (const auto& n : kNotes)
        s += n.note;
    return s;
}

// Unknown commands give false, so run skips loading and execute reports the unknown name.
bool usesModule(const std::string& command) {
    const Command* c = findCommand(command);
    return c && c->usesModule;
}

// Splits at the first '=', so a value may contain '='; an empty name such as "=5" and a name
// already given are rejected, and value errors are prefixed with the name.
PropertyVector parseAssignments(const std::vector<std::string>& args) {
    PropertyVector r;
    for (const auto& a : args) {
        const size_t eq = a.find('=');
        if (eq == std::string::npos || eq == 0)
            throw ParseError("expected NAME=VALUE: " + a);
        const std::string name = a.substr(0, eq);
        if (findProperty(r, name))
            throw ParseError("given twice: " + name);
        try {
            r.push_back(Property{name, parseValue(a.substr(eq + 1))});
        } catch (const ParseError& e) {
            throw ParseError(name + ": " + e.what());
        }
    }
    return r;
}

// Only options before the command are read here; the first word not starting with '-' is the
// command, and every word after it, options included, goes to the command's args.
Invocation parseInvocation(const std::vector<std::string>& args, const Defaults& d) {
    Invocation inv;
    inv.module = d.module;
    inv.reg = d.reg;
    inv.nameSpace = d.nameSpace;
    inv.catalog = d.catalog;
    size_t i = 0;
    // Consumes the next word as the option's value by moving i past it.
    auto value = [&](const std::string& opt) -> std::string {
        if (i + 1 >= args.size())
            throw ParseError(opt + " needs a value");
        return args[++i];
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--module")
            inv.module = value(a);
        else if (a == "--reg")
            inv.reg = value(a);
        else if (a == "-n" || a == "--namespace")
            inv.nameSpace = value(a);
        else if (a == "--seed")
            inv.seeds.push_back(value(a));
        else if (a == "--props")
            inv.props = splitList(value(a));
        else if (a == "--principal")
            inv.principal = value(a);
        else if (a == "--no-class-defaults")
            inv.classDefaults = false;
        else if (a == "-h" || a == "--help") {
            // -h or --help wins at once; any words after it are ignored.
            inv.command = "help";
            return inv;
        } else if (!a.empty() && a[0] == '-')
            throw ParseError("unknown option " + a);
        else
            break;
    }
    // A list of options alone, or an empty list, is an error.
    if (i >= args.size())
        throw ParseError("no command given");
    inv.command = args[i];
    inv.args.assign(args.begin() + static_cast<long>(i) + 1, args.end());
    return inv;
}

// Files are read in order, and an instance without a namespace goes into the -n store. An error
// stops seeding, but instances already added stay.
void seedStores(Host& host, const Invocation& inv) {
    for (const auto& file : inv.seeds) {
        std::vector<Instance> insts;
        try {
            insts = parseInstances(readFile(file));
        } catch (const ParseError& e) {
            throw ParseError(file + ": " + e.what());
        }
        for (auto& inst : insts) {
            const std::string ns =
                inst.path().nameSpace().empty() ? inv.nameSpace : inst.path().nameSpace();
            // add reports false for an instance the store already holds, which is an error naming
            // the file.
            if (!host.store(ns).add(inst))
                throw ParseError(file + ": duplicate instance " + inst.path().toString());
        }
    }
}

// An unknown command gives 2; a ParseError from splitArgs or the handler prints the command's own
// usage and gives 2. Other exceptions reach main.
int execute(Host& host, const Invocation& inv, std::ostream& out, std::ostream& err) {
    const Command* c = findCommand(inv.command);
    if (!c) {
        err << "tvrncli: unknown command '" << inv.command << "' (see tvrncli help)\n";
        return 2;
    }
    Env env{host, inv, out, err};
    try {
        return c->run(env, splitArgs(*c, inv.args));
    } catch (const ParseError& e) {
        err << "tvrncli: " << e.what() << '\n' << commandUsage(*c);
        return 2;
    }
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const Defaults& d) {
    Invocation inv;
    try {
        inv = parseInvocation(args, d);
    } catch (const ParseError& e) {
        err << "tvrncli: " << e.what() << "\n" << usage();
        return 2;
    }
    HostOptions options;
    options.principal = inv.principal;
    // The catalog's classes go to the host only when a catalog exists.
    options.classes = inv.catalog ? inv.catalog->classes() : nullptr;
    options.classDefaults = inv.classDefaults;
    Host host(options);
    // Commands that need no module run on an unloaded host.
    if (!usesModule(inv.command))
        return execute(host, inv, out, err);
    Status st = host.load(inv.module, inv.reg);
    if (!st.ok())
        return failed(err, st);
    try {
        seedStores(host, inv);
    } catch (const ParseError& e) {
        err << "tvrncli: " << e.what() << "\n";
        return 2;
    }
    // The module is always unloaded after the command; an unload failure is reported only when the
    // command had succeeded, so it never hides an earlier status.
    const int rc = execute(host, inv, out, err);
    st = host.unload();
    if (!st.ok() && rc == 0)
        return failed(err, st);
    return rc;
}

// The executable's real path from /proc/self/exe replaces argv[0] when readable, so the default
// module is found through symlinks; buf needs no terminator because assign takes the length n.
int main(int argc, char** argv, const ClassCatalog* catalog) {
    std::string exe = argc > 0 ? argv[0] : "tvrncli";
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0)
        exe.assign(buf, static_cast<size_t>(n));
    Defaults d = defaultsFor(exe);
    d.catalog = catalog;
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, d);
    } catch (const std::exception& e) {
        return failed(std::cerr, Status{CMPI_RC_ERR_FAILED, e.what()});
    }
}

}  // namespace cli
}  // namespace tvrnhost
