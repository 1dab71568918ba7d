"""Provider glue generated from the class schema: the provider list, the
per-class method members and invoke tables, and the registration files that
tell a CIM server which provider serves which class.
"""

import os
import re

from model import FLAG
from emit_schema import BANNER, CPP_TYPES, record_name, value_type

MODULE = "tvrnprovider_Module"
LOCATION = "tvrnprovider"
NAMESPACE = "root/tavrin"
PREFIX = "TAVRIN_"
VENDOR = "Tavrin"


def project_version():
    """The project's version, from project(... VERSION x) in the top CMakeLists.txt."""
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")
    with open(top) as f:
        return re.search(r"project\(\w+ VERSION ([0-9.]+)", f.read()).group(1)


VERSION = project_version()

# The profile classes a client finds in SFCB's interop namespace as well,
# where SFCB has no registration of profiles of its own providers.
SFCB_INTEROP = "root/interop"
INTEROP_CLASSES = ["TAVRIN_RegisteredProfile", "TAVRIN_RegisteredSubProfile",
                   "TAVRIN_ElementConformsToProfile", "TAVRIN_SubProfileRequiresProfile"]
PROFILES_FILE = "server/Profiles.def"
# What conforms to a HOST profile, and the provider that serves it.
HOST_CLASS = "TAVRIN_ComputerSystem"
# OpenPegasus's codes of the profiles and sub-profiles it knows by name
# (PG_ProviderProfileCapabilities); any other is "Other" (0), named with its
# organization.
PEGASUS_PROFILES = {("SNIA", "FC HBA"): 6, ("SNIA", "Host Discovered Resources"): 8}
PEGASUS_SUB_PROFILES = {
    ("SNIA", "Access Points"): 1001, ("SNIA", "FC Initiator Ports"): 1019,
    ("DMTF", "Physical Asset"): 3006, ("DMTF", "Ethernet Port"): 3009,
    ("DMTF", "Software Inventory"): 3017, ("DMTF", "Software Update"): 3019,
    ("DMTF", "Host LAN Network Port"): 3026,
}


class Provider:
    def __init__(self, cls):
        self.cls = cls
        self.short = cls.name[len(PREFIX):]
        self.name = cls.name + "_Provider"
        self.indication = bool(cls.flags & FLAG["indication"])
        self.association = bool(cls.flags & FLAG["association"])
        self.instance = not self.indication

    @property
    def kinds(self):
        k = []
        if self.instance:
            k.append("instance")
        k.append("method")
        if self.association:
            k.append("association")
        if self.indication:
            k.append("indication")
        return k


def module_classes(schema):
    return [c for c in schema.classes if c.name.startswith(PREFIX)]


def providers(schema):
    """One provider per module class, in the order of the module's MOF.

    A class from which other module classes derive is only their common base:
    its instances are served by the providers of the subclasses.
    """
    own = module_classes(schema)
    bases = {c.superclass.name for c in own if c.superclass is not None}
    return [Provider(c) for c in own if c.name not in bases]


def providers_def(provs):
    out = [BANNER.rstrip("\n"),
           "//",
           "// One row per provider, in registration order:",
           "//   TVRN_PROVIDER(short class name, has instance MI, is association, is indication)",
           "// Every provider also has a method MI."]
    for p in provs:
        out.append("TVRN_PROVIDER(%s, %d, %d, %d)"
                   % (p.short, int(p.instance), int(p.association), int(p.indication)))
    return "\n".join(out) + "\n"


def _is_output(p):
    return bool(p.flags & FLAG["out"])


def param_type(p):
    """Type of a parameter of a provider's method member."""
    if p.kind == "reference" and not p.is_array:
        return p.ref_class + "*&" if _is_output(p) else "const %s*" % p.ref_class
    t = "Property<%s>" % value_type(p)
    return t + "&" if _is_output(p) else "const %s&" % t


def methods_header(cls):
    name = cls.name
    methods = cls.methods
    guard = "CPTA_PROVIDERS_GENERATED_%s_METHODS_H" % name.upper()
    out = [BANNER.rstrip("\n"), "#ifndef " + guard, "#define " + guard, ""]
    if methods:
        out.append("#include <strings.h>")
        out.append("")
    out.append('#include "cmpi/Provider_Status.h"')
    includes = {name} | {m.owner.name for m in methods}
    for inc in sorted(includes):
        out.append('#include "schema/generated/%s.h"' % inc)
    out += ["", "namespace CPTA {", ""]

    if methods:
        out.append("// Default members for the extrinsic methods of %s." % name)
        out.append("// A provider derives from this structure and hides the members it implements.")
    else:
        out.append("// %s has no extrinsic methods; providers derive from this" % name)
        out.append("// structure all the same.")
    out.append("struct %s_Methods {" % name)
    for i, m in enumerate(methods):
        if i:
            out.append("")
        rv = "Property<%s>&" % CPP_TYPES[m.type]
        args = ["const %s*" % name] + [param_type(p) for p in m.params] + [rv]
        out.append("    Invoke_Method_Status %s(" % m.name)
        out.append("        " + ",\n        ".join(args) + ")")
        out.append("    {")
        out.append("        return INVOKE_METHOD_UNSUPPORTED;")
        out.append("    }")
    out.append("};")
    out.append("")

    if not methods:
        out.append("template <class P>")
        out.append("int %s_invoke_method(P*, const %s*, Instance*)" % (name, name))
        out.append("{")
        out.append("    return -1;")
        out.append("}")
    else:
        out.append("// Calls the provider's member for the method that a parameter record")
        out.append("// belongs to, with one argument per parameter slot.")
        out.append("template <class P>")
        out.append("struct %s_Method_Thunks {" % name)
        for i, m in enumerate(methods):
            if i:
                out.append("")
            rec = record_name(m)
            out.append("    static int %s(P* provider, const %s* self, Instance* record)" % (m.name, name))
            out.append("    {")
            out.append("        %s* r = static_cast<%s*>(record);" % (rec, rec))
            args = ["self"] + ["r->%s" % p.name for p in m.params] + ["r->return_value"]
            out.append("        return provider->%s(%s);" % (m.name, ", ".join(args)))
            out.append("    }")
        out.append("};")
        out.append("")
        out.append("// Invokes the method named by the record's meta data (compared without")
        out.append("// regard to case); -1 when the class has no such method.")
        out.append("template <class P>")
        out.append("int %s_invoke_method(P* provider, const %s* self, Instance* record)"
                   % (name, name))
        out.append("{")
        out.append("    typedef %s_Method_Thunks<P> T;" % name)
        out.append("    static const struct {")
        out.append("        const char* name;")
        out.append("        int (*thunk)(P*, const %s*, Instance*);" % name)
        out.append("    } methods[] = {")
        for m in methods:
            out.append('        { "%s", &T::%s },' % (m.name, m.name))
        out.append("    };")
        out.append("    for (const auto& m : methods) {")
        out.append("        if (strcasecmp(m.name, record->meta_class->name) == 0)")
        out.append("            return m.thunk(provider, self, record);")
        out.append("    }")
        out.append("    return -1;")
        out.append("}")
    out += ["", "}  // namespace CPTA", "", "#endif", ""]
    return "\n".join(out)


def reg_file(provs):
    out = ["# Generated by tools/schemagen from the class schema. Do not edit.",
           "# Providers of the %s module, one section per class." % LOCATION, ""]
    for p in provs:
        out.append("[%s]" % p.cls.name)
        out.append("   provider: %s" % p.name)
        out.append("   location: %s" % LOCATION)
        out.append("   type: %s" % " ".join(p.kinds))
        spaces = [NAMESPACE] + ([SFCB_INTEROP] if p.cls.name in INTEROP_CLASSES else [])
        out.append("   namespace: %s" % " ".join(spaces))
        out.append("")
    return "\n".join(out)


PROVIDER_TYPES = {"instance": 2, "association": 3, "indication": 4, "method": 5}


def read_profiles(path):
    """The rows of the profile table: {"profiles": [(name, caption,
    description, organization, version, conforms)], "sub": [...],
    "requires": [(profile, sub-profile)]}, string literals joined as C
    joins them."""
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"//[^\n]*", "", f.read())
    kinds = {"TVRN_PROFILE": "profiles", "TVRN_SUB_PROFILE": "sub", "TVRN_REQUIRES": "requires"}
    rows = {k: [] for k in kinds.values()}
    token = re.compile(r'\s*(?:((?:"(?:[^"\\]|\\.)*"\s*)+)|(\w+)|([(),]))')
    pos = 0
    while True:
        m = re.compile(r"\b(TVRN_\w+)\s*\(").search(text, pos)
        if not m:
            return rows
        args, pos = [], m.end()
        while True:
            t = token.match(text, pos)
            if not t:
                raise ValueError("%s: cannot read %s" % (path, m.group(1)))
            pos = t.end()
            if t.group(1):
                args.append("".join(re.findall(r'"((?:[^"\\]|\\.)*)"', t.group(1))))
            elif t.group(2):
                args.append(t.group(2))
            elif t.group(3) == ")":
                break
        rows[kinds[m.group(1)]].append(tuple(args))


def _pegasus_profile(code_of, organization, name):
    """(code, other name, other organization) of a profile in OpenPegasus's terms."""
    code = code_of.get((organization, name), 0)
    return (code, None, None) if code else (0, name, organization)


def profile_capabilities(provs, profiles):
    """One PG_ProviderProfileCapabilities per profile the host conforms to:
    OpenPegasus then advertises it, with its sub-profiles, in its interop
    namespace, pairs it with its own SMI-S profile and leads from it to the
    host's computer system in the module's namespace."""
    provider = next(p for p in provs if p.cls.name == HOST_CLASS)
    sub = {row[0]: row for row in profiles["sub"]}
    out = []
    for name, _, _, organization, version, conforms in profiles["profiles"]:
        if conforms != "HOST":
            continue
        code, other, other_org = _pegasus_profile(PEGASUS_PROFILES, organization, name)
        required = [sub[s] for p, s in profiles["requires"] if p == name]
        subs = [_pegasus_profile(PEGASUS_SUB_PROFILES, r[3], r[0]) for r in required]
        out += ["instance of PG_ProviderProfileCapabilities",
                "{",
                '    ProviderModuleName = "%s";' % MODULE,
                '    ProviderName = "%s";' % provider.name,
                '    CapabilityID = "%s";' % name,
                "    RegisteredProfile = %d;" % code]
        if other:
            out += ['    OtherRegisteredProfile = "%s";' % other,
                    '    OtherProfileOrganization = "%s";' % other_org]
        # RegisteredSubProfiles is required, empty or not; the rest only
        # where there are sub-profiles.
        out += ['    ProfileVersion = "%s";' % version,
                "    RegisteredSubProfiles = {%s};" % ", ".join(str(c) for c, _, _ in subs)]
        if required:
            out.append("    SubProfileVersions = {%s};" % ", ".join('"%s"' % r[4] for r in required))
        others = [(n, o) for _, n, o in subs if n]
        if others:
            out += ["    OtherRegisteredSubProfiles = {%s};" % ", ".join('"%s"' % n for n, _ in others),
                    "    OtherSubProfileOrganizations = {%s};" % ", ".join('"%s"' % o for _, o in others)]
        out += ['    ConformingElements = {"%s"};' % HOST_CLASS,
                "};",
                ""]
    return out


def registration_mof(provs, profiles):
    out = ["// Generated by tools/schemagen from the class schema. Do not edit.",
           "//",
           "// Registration of the %s module and its providers, for CIM servers that" % LOCATION,
           "// keep provider registrations as instances in their interop namespace.",
           "",
           "instance of PG_ProviderModule",
           "{",
           '    Name = "%s";' % MODULE,
           '    Location = "%s";' % LOCATION,
           '    Vendor = "%s";' % VENDOR,
           '    Version = "%s";' % VERSION,
           '    InterfaceType = "CMPI";',
           '    InterfaceVersion = "2.0.0";',
           "};",
           ""]
    for p in provs:
        types = sorted(PROVIDER_TYPES[k] for k in p.kinds)
        out += ["instance of PG_Provider",
                "{",
                '    Name = "%s";' % p.name,
                '    ProviderModuleName = "%s";' % MODULE,
                "};",
                "",
                "instance of PG_ProviderCapabilities",
                "{",
                '    ProviderModuleName = "%s";' % MODULE,
                '    ProviderName = "%s";' % p.name,
                '    CapabilityID = "%s";' % p.cls.name,
                '    ClassName = "%s";' % p.cls.name,
                '    Namespaces = { "%s" };' % NAMESPACE,
                "    ProviderType = { %s };" % ", ".join(str(t) for t in types),
                "    SupportedProperties = NULL;",
                "    SupportedMethods = NULL;",
                "};",
                ""]
    return "\n".join(out + profile_capabilities(provs, profiles))


def files(schema, root):
    provs = providers(schema)
    profiles = read_profiles(os.path.join(root, PROFILES_FILE))
    result = {"providers/generated/Providers.def": providers_def(provs),
              "schema/generated/tvrnprovider.reg": reg_file(provs),
              "schema/generated/tvrnprovider-registration.mof": registration_mof(provs, profiles)}
    for cls in module_classes(schema):
        result["providers/generated/%s_Methods.h" % cls.name] = methods_header(cls)
    return result
