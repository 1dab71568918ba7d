/*
 * Runs JSON-RPC 1.1 requests against a table of named handlers and answers with styled JSON text.
 * executeMethod is the entry point: it logs a masked copy of the traffic when debug logging is on
 * and calls process. process parses with a reader that accepts comments and limits nesting, then
 * hands the tree to dispatch. dispatch looks up the method, runs its handler into reply.result,
 * and turns a handler's own error member or any exception into reply.error. Neither process nor
 * executeMethod lets an exception out; their last fallback is the fixed kLastResort document. The
 * handler table is filled once, by MethodRegistration, on the first call to instance.
 */
#include "rpc/JsonRpcManager.h"

#include <cctype>
#include <exception>
#include <memory>

#include "framework/Log.h"
#include "gateway/HbaAgentError.h"
#include "gateway/JsonAccess.h"
#include "rpc/MethodRegistration.h"
#include "rpc/RpcErrors.h"

namespace CPTA {

// Prefix of a parse-failure body; the parser's messages follow it, and the status is 500 rather
// than 200.
const char JsonRpcManager::kParseFailure[] =
    "There was an error parsing the JSON text comprising the Procedure Call:\n";

namespace {

// What is left to say when even writing a response failed (out of memory).
const char kLastResort[] =
    "{\n   \"error\" : {\n      \"code\" : 5000,\n      \"message\" : \"Unknown error that was "
    "not caught\",\n      \"name\" : \"UnCaughtError\"\n   },\n   \"version\" : \"1.1\"\n}\n";

// A masked value is replaced by this text whatever its type, so a logged secret keeps neither its
// content nor its length.
const char kMask[] = "****";

// The error member that every failure reply uses: name, code and message.
Json::Value errorObject(const char* name, int code, const std::string& message) {
    Json::Value e(Json::objectValue);
    e["name"] = name;
    e["code"] = code;
    e["message"] = message;
    return e;
}

// Comments are allowed, as the management applications send them. The
// nesting limit keeps every later step (copies, handlers, the writer, which
// all recurse as deep as the request) well inside a server thread's stack.
const Json::CharReaderBuilder& readerBuilder() {
    // A function-local static, so the settings are applied once, even when the first callers
    // arrive together.
    static const struct Builder : Json::CharReaderBuilder {
        Builder() {
            (*this)["collectComments"] = false;
            (*this)["allowComments"] = true;
            (*this)["stackLimit"] = JsonRpcManager::kMaxNesting;
        }
    } builder;
    return builder;
}

// False with the parser's messages in `errors` when `text` is not JSON.
bool parse(const std::string& text, Json::Value& value, std::string& errors) {
    // Each call makes its own reader, so concurrent threads share only the read-only builder.
    std::unique_ptr<Json::CharReader> reader(readerBuilder().newCharReader());
    try {
        return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    } catch (const std::exception& e) {  // nesting beyond the limit
        // Turns the exception for nesting beyond the limit into parse-failure text, so process
        // replies 500 instead of unwinding.
        errors = std::string("* ") + e.what() + "\n";
        return false;
    }
}

// Substring test after lowercasing. For example, "UserPassword" lowers to "userpassword", which
// contains "password", so it is masked.
bool secretName(const std::string& name) {
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"secret", "password", "passwd", "passphrase", "credential"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

// Walks objects and arrays depth first. A member with a secret-looking name is replaced whole, so
// its children are never visited. Scalars are left unchanged.
void maskSecrets(Json::Value& v) {
    if (v.isObject()) {
        // getMemberNames returns a copy of the names, so assigning kMask inside the loop does not
        // disturb the iteration.
        for (const std::string& name : v.getMemberNames()) {
            if (secretName(name))
                v[name] = kMask;
            else
                maskSecrets(v[name]);
        }
    } else if (v.isArray()) {
        for (Json::Value& item : v)
            maskSecrets(item);
    }
}

}  // namespace

JsonRpcManager* JsonRpcManager::instance() {
    // Filled before it is published; a second first caller waits here. It
    // lives as long as the module: a server that unloads the module gets the
    // table's memory back.
    static struct Built {
        JsonRpcManager rpc;
        Built() { MethodRegistration::registerMethods(rpc); }
    } built;
    return &built.rpc;
}

// Registering the same name again replaces the earlier handler. secret marks methods whose whole
// params and result are masked in debug logs.
void JsonRpcManager::_registerMethod(const std::string& name, Handler handler, bool secret) {
    _methods[name] = Method{std::move(handler), secret};
}

std::vector<std::string> JsonRpcManager::getMethods() const {
    std::vector<std::string> names;
    names.reserve(_methods.size());
    for (const auto& m : _methods)
        names.push_back(m.first);
    return names;
}

// Null when the member is absent, is not a string, or is not registered; dispatch reports all
// three as procedure not found.
const JsonRpcManager::Method* JsonRpcManager::find(const Json::Value* name) const {
    if (name == nullptr || !name->isString())
        return nullptr;
    auto it = _methods.find(name->asString());
    return it == _methods.end() ? nullptr : &it->second;
}

void JsonRpcManager::dispatch(const Json::Value& request, Json::Value& reply) const {
    // The version is set first and the id is echoed before the lookup, so a procedure-not-found
    // reply still carries the caller's id; a non-object request gets no id.
    reply["version"] = "1.1";
    if (!request.isObject()) {
        const ErrorBadJsonObject e;
        reply["error"] = errorObject("USERDEFINEDError", e.code, e.message);
        return;
    }
    if (const Json::Value* id = jsonMember(request, "id"))
        reply["id"] = *id;
    const Method* method = find(jsonMember(request, "method"));
    if (method == nullptr) {
        reply["error"] = errorObject("JSONRPCError", 105, "Procedure not found");
        return;
    }
    const Json::Value* params = jsonMember(request, "params");
    // An empty value passed when the request has no params, so every handler gets a reference.
    static const Json::Value none;
    Json::Value error;
    try {
        // The handler writes straight into reply.result. A result object that carries its own
        // error member counts as a failure.
        Json::Value& result = reply["result"];
        method->handler(params != nullptr ? *params : none, result);
        if (result.isObject() && result.isMember("error"))
            error = result["error"];
    } catch (const HbaAgentError& e) {
        error = errorObject("USERDEFINEDError", e.code, e.message);
    } catch (const std::exception& e) {
        error = errorObject("JSONRPCError", 200, e.what());
    } catch (...) {
        error = errorObject("UnCaughtError", 5000, "Unknown error that was not caught");
    }
    // On any failure the partial result is removed, so a reply never holds both result and error.
    if (!error.isNull()) {
        reply.removeMember("result");
        reply["error"] = std::move(error);
    }
}

void JsonRpcManager::process(const std::string& text, response& out) const noexcept {
    try {
        Json::Value request;
        std::string errors;
        // A parse failure is the only non-200 status; handler errors still go back as 200 with an
        // error member.
        if (!parse(text, request, errors)) {
            out.status = 500;
            out.body = kParseFailure + errors;
            return;
        }
        Json::Value reply(Json::objectValue);
        dispatch(request, reply);
        out.body = Json::StyledWriter().write(reply);
        out.status = 200;
    } catch (...) {
        // Reached if anything above throws, for example when writing the reply runs out of memory.
        // If even copying kLastResort fails, the body is left empty, still with status 200.
        try {
            out.body = kLastResort;
        } catch (...) {
            out.body.clear();
        }
        out.status = 200;
    }
}

// Parses the raw text again only to find the method. Unparsable text counts as not secret, and
// loggable then reports only its size.
bool JsonRpcManager::isSecret(const std::string& request) const {
    Json::Value value;
    std::string errors;
    if (!parse(request, value, errors))
        return false;
    const Method* method = find(jsonMember(value, "method"));
    return method != nullptr && method->secret;
}

// Makes a one-line copy for the debug log. For a secret method, params and result are masked
// whole; in every case, maskSecrets then hides secret-looking members at any depth. Non-JSON text
// becomes, for example, "(12 bytes that are not JSON)".
std::string JsonRpcManager::loggable(const std::string& text, bool secret) const {
    Json::Value value;
    std::string errors;
    if (!parse(text, value, errors))
        return "(" + std::to_string(text.size()) + " bytes that are not JSON)";
    if (secret && value.isObject())
        for (const char* whole : {"params", "result"})
            if (value.isMember(whole))
                value[whole] = kMask;
    maskSecrets(value);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

String JsonRpcManager::executeMethod(const Property<String>& request) noexcept {
    try {
        // Checked once, so the extra parses for secrecy and masking happen only when debug output
        // is on.
        const bool debug = log_enabled(LL_DBG);
        Log_Trace trace(TVRN_SOURCE_FILE, __LINE__, "executeMethod");
        const std::string text =
            request.null ? std::string() : std::string(request.value.c_str(), request.value.size());
        const JsonRpcManager* rpc = instance();
        // Computed only under debug, since only the logging uses it.
        const bool secret = debug && rpc->isSecret(text);
        if (debug)
            TVRN_LOG(LL_DBG, "rpcRequest : %s", rpc->loggable(text, secret).c_str());
        response answer;
        rpc->process(text, answer);
        if (debug) {
            // A parse failure is our own text; a response may carry secrets.
            const std::string shown =
                answer.status == 200 ? rpc->loggable(answer.body, secret) : answer.body;
            TVRN_LOG(LL_DBG, "rpcResponse : %s", shown.c_str());
        }
        // Only the body is returned; the status from process is not passed on, so a caller
        // recognises a parse failure by its text.
        return String(answer.body.c_str(), answer.body.size());
    } catch (...) {
        // Any throw, including from logging or from building the String, still yields the fixed
        // error document.
        return String(kLastResort);
    }
}

}  // namespace CPTA
