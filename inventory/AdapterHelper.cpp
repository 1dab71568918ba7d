/*
 * Builds CIM inventory instances (port controller, physical package, product and software
 * identity) from the JSON details the gateway reports for each adapter. The three public getters
 * hand `walk` to `runWalk`, and `walk` visits every adapter through `forEachAdapter`. For each
 * adapter that passes the address or driver filter, `walk` fills one `_adapterData` record and
 * passes it to the builder for the requested class. The builders and the `softwareText` helpers
 * only read that record, so the fields a builder uses must be set in `walk` before it is called.
 */
#include "inventory/AdapterHelper.h"

#include <strings.h>

#include "gateway/CIMProviderTfaj.h"
#include "gateway/JsonAccess.h"
#include "gateway/ProviderUtil.h"
#include "inventory/InventoryCommon.h"
#include "schema/Value_Codes.h"
#include "schema/generated/TAVRIN_AdapterSoftwareIdentity.h"
#include "schema/generated/TAVRIN_PhysicalPackage.h"
#include "schema/generated/TAVRIN_PortController.h"
#include "schema/generated/TAVRIN_Product.h"

namespace CPTA {

namespace {

// Used both as the record's vendorCode and as the first word of every adapter title.
const char kVendorCode[] = "TVRN";
// These two values are stored in adapterStatus; the port controller builder compares against
// kStopped to choose the disabled texts and enabled state.
const uint32 kInService = 11;
const uint32 kStopped = 10;

const char* productText(const _adapterData& a) {
    return a.isCNA ? "Tavrin CNA" : "Tavrin FC HBA";
}
const char* adapterKind(const _adapterData& a) {
    return a.isCNA ? "Ethernet Adapter" : "Fiber Channel Adapter";
}
// The adapter's colon-free address: its MAC for a CNA, else its WWN.
const String& adapterAddress(const _adapterData& a) {
    return a.isCNA ? a.adapterMac : a.adapterWwn;
}

// "TVRN <kind>", then " <serial>" when there is one.
String adapterTitle(const _adapterData& a) {
    String title(kVendorCode, " ", adapterKind(a));
    if (a.serialNumber.size() > 0) {
        title.append(' ');
        title.append(a.serialNumber);
    }
    return title;
}

// Compares only the first strlen(prefix) characters, ignoring case, so "dell inc" matches "DELL".
bool beginsWithNoCase(const String& text, const char* prefix) {
    return strncasecmp(text.c_str(), prefix, std::char_traits<char>::length(prefix)) == 0;
}

// The fields every adapter gets once one of its drivers is named.
void fillCommonFields(AdapterHelper* helper, const Json::Value& hba, const Json::Value& firmware,
                      _adapterData& record) {
    // Serial is set from serialNumber before fillVPDInfo runs, so a non-empty oemSerialNum read
    // there overrides it.
    record.serialNumber = jsonString(hba, "serialNumber");
    helper->fillVPDInfo(hba, &record);
    record.vendorCode = kVendorCode;
    record.firmwareVersion =
        ProviderUtil::trimString(jsonString(firmware, "version"), _adapterData::VERSION_WIDTH);
    record.model = jsonString(hba, "model");
}

// What distinguishes the four kinds of software identity.
struct SoftwareText {
    String instanceId;
    String name;
    String caption;
    String version;
    uint16 classification;
    String softwareId;  // first entry of IdentityInfoValue
};

// Driver identities are keyed by driver name and take the driver version. BIOS and firmware
// identities are keyed by the adapter address plus a suffix. For example, a CNA with MAC
// 001122aabbcc and serial S1 gives the BIOS identity "001122aabbcc_bios", named "TVRN Ethernet
// Adapter S1 BIOS".
SoftwareText softwareText(const _adapterData& a, softwareType_t type, bool isNetworkDriver) {
    SoftwareText t;
    t.classification = uint16(type);
    if (type == SOFTWARE_DRIVER) {
        const char* which = isNetworkDriver ? "Network driver" : "Storage driver";
        t.instanceId = isNetworkDriver ? a.networkDriverName : a.storageDriverName;
        t.name = String(which, " ", "for Tavrin adapter");
        t.caption = which;
        t.version = isNetworkDriver ? a.networkDriverVersion : a.storageDriverVersion;
        t.softwareId = t.name;
        return t;
    }
    const bool bios = type == SOFTWARE_BIOS;
    t.instanceId = adapterAddress(a);
    t.instanceId.append(bios ? "_bios" : "_firmware");
    t.name = adapterTitle(a);
    t.name.append(bios ? " BIOS" : " Firmware");
    t.caption = String(bios ? "BIOS for " : "Firmware for ", productText(a));
    t.version = bios ? a.biosVersion : a.firmwareVersion;
    t.softwareId = a.model;
    return t;
}

}  // namespace

// Function-local static, so one helper is built on first use and shared by all callers.
AdapterHelper* AdapterHelper::getAdapterHelperInstance() {
    static AdapterHelper instance;
    return &instance;
}

// An empty address means no address filter, so every adapter with ports is reported.
Array<Instance*> AdapterHelper::getInstancesByClass(classId_t classId) {
    return runWalk("AdapterHelper::getInstancesByClass",
                   [&](InstanceList& out) { walk(classId, out, String()); });
}

Array<Instance*> AdapterHelper::getInstancesByAddress(classId_t classId, const String& address) {
    return runWalk("AdapterHelper::getInstancesByAddress",
                   [&](InstanceList& out) { walk(classId, out, address); });
}

Array<Instance*> AdapterHelper::getDriverIdentities(const String& driver) {
    return runWalk("AdapterHelper::getDriverIdentities", [&](InstanceList& out) {
        walk(CID_ADAPTER_SOFTWARE_IDENTITY, out, String(), driver);
    });
}

// only filters by colon-free adapter address and onlyDriver switches to driver-only reporting;
// empty strings disable each filter. The reported flags live across adapters, so each driver kind
// yields at most one identity per walk.
void AdapterHelper::walk(classId_t classId, InstanceList& out, const String& only,
                         const String& onlyDriver) {
    Log_Trace trace(TVRN_SOURCE_FILE, __LINE__, "getInstancesByClass");
    bool networkDriverReported = false;
    bool storageDriverReported = false;
    bool driverFound = false;
    forEachAdapter("No adapters in the system!", true, [&](int number, const String& key) {
        // With a driver filter, the remaining adapters are skipped once a matching driver was
        // reported or both driver kinds have been reported.
        if (onlyDriver.size() > 0 &&
            (driverFound || (networkDriverReported && storageDriverReported)))
            return;
        // The adapter key has its colons removed before it is compared with the address filter, so
        // the filter must be given colon-free.
        if (only.size() > 0 && !ProviderUtil::eraseColonsFromIndex(key).equali(only))
            return;
        _adapterData record;
        Json::Value details;
        if (ProviderUtil::getAdapterDetails(key, details) != 0) {
            TVRN_LOG(LL_INFO, "Unable to get Adapter info %d - %s", number, key.c_str());
            return;
        }
        if (details.isNull()) {
            TVRN_LOG(LL_ERR, "adapter is NULL for %s", key.c_str());
            return;
        }
        const Json::Value& hba = jsonObject(details, "hbaData");
        const Json::Value& driver = jsonObject(details, "driver");
        const Json::Value& firmware = jsonObject(details, "firmware");

        // An adapter counts as a CNA only when hbaMAC is present as a string; otherwise it is
        // treated as an FC HBA.
        record.isCNA = jsonHas(hba, "hbaMAC", Json::stringValue);
        TVRN_LOG(LL_INFO, "Adapter Type : %s", record.isCNA ? "CNA" : "FC HBA");
        // Adapters reporting zero or missing ports are skipped entirely, for every class.
        if (jsonUInt(hba, "portCount") == 0) {
            TVRN_LOG(LL_WARN, "There are no ports associated to Adapter id %d - %s", number,
                     key.c_str());
            return;
        }
        record.hostName = HostIdentityScope::hostText();
        if (record.isCNA)
            record.adapterMac = ProviderUtil::eraseColonsFromIndex(jsonString(hba, "hbaMAC"));

        // The common fields are filled at most once, by whichever driver is named first. If
        // neither driver name is present, they stay unset and the builders see empty serial, model
        // and firmware values.
        bool commonFilled = false;
        if (jsonHas(driver, "networkDriverName", Json::stringValue)) {
            record.networkDriverName = jsonString(driver, "networkDriverName");
            record.networkDriverVersion = ProviderUtil::trimString(
                jsonString(driver, "networkDriverVersion"), _adapterData::VERSION_WIDTH);
            fillCommonFields(this, hba, firmware, record);
            commonFilled = true;
        }
        if (jsonHas(driver, "storageDriverName", Json::stringValue)) {
            // The WWN is read only when a storage driver is named, so an FC HBA without one gets
            // an empty address.
            record.adapterWwn = ProviderUtil::eraseColonsFromIndex(jsonString(hba, "wwn"));
            record.storageDriverName = jsonString(driver, "storageDriverName");
            record.storageDriverVersion = ProviderUtil::trimString(
                jsonString(driver, "storageDriverVersion"), _adapterData::VERSION_WIDTH);
            if (!commonFilled)
                fillCommonFields(this, hba, firmware, record);
        }

        switch (classId) {
            case CID_PORT_CONTROLLER:
                // adapterStatus is set only on this path, and it is the only builder that reads
                // it.
                record.adapterStatus = jsonBool(hba, "hbaStatus") ? kInService : kStopped;
                out.add(getPortControllerInstance(record));
                break;
            case CID_PHYSICAL_PACKAGE: out.add(getPhysicalPackageInstance(record)); break;
            case CID_PRODUCT: out.add(getProductInstance(record)); break;
            case CID_ADAPTER_SOFTWARE_IDENTITY: {
                // A driver identity is added whether or not its name equals onlyDriver; the match
                // only sets driverFound, which ends the walk at the next adapter.
                if (!networkDriverReported && record.networkDriverName.size() > 0) {
                    out.add(getAdapterSoftwareIdentityInstance(record, SOFTWARE_DRIVER, true));
                    networkDriverReported = true;
                    driverFound = driverFound || record.networkDriverName == onlyDriver;
                }
                if (!storageDriverReported && record.storageDriverName.size() > 0) {
                    out.add(getAdapterSoftwareIdentityInstance(record, SOFTWARE_DRIVER, false));
                    storageDriverReported = true;
                    driverFound = driverFound || record.storageDriverName == onlyDriver;
                }
                // In driver-only mode, BIOS and firmware identities are not produced.
                if (onlyDriver.size() > 0)
                    break;
                record.biosVersion = ProviderUtil::trimString(jsonString(firmware, "biosVersion"),
                                                              _adapterData::VERSION_WIDTH);
                // A BIOS version that fails the UTF check is reported as empty rather than passed
                // on.
                if (!ProviderUtil::valid_UTF_string(record.biosVersion.c_str()))
                    record.biosVersion.clear();
                // A BIOS identity is added only when the flash query returns a valid response
                // whose flashStatus is a boolean true. A missing or non-boolean status is logged,
                // while a false status is dropped silently.
                Json::Value flash = libGetFlashInfo(keyRequest("indexStr", key));
                if (!ProviderUtil::isValidJsonResponse(flash) ||
                    !jsonHas(flash, "flashStatus", Json::booleanValue))
                    TVRN_LOG(LL_WARN, "Flash state of %s is not available; no BIOS identity",
                             key.c_str());
                else if (jsonBool(flash, "flashStatus"))
                    out.add(getAdapterSoftwareIdentityInstance(record, SOFTWARE_BIOS, false));
                // The firmware identity is added for every adapter reaching this point,
                // independent of the flash result.
                out.add(getAdapterSoftwareIdentityInstance(record, SOFTWARE_FIRMWARE, false));
                break;
            }
            default: TVRN_LOG(LL_INFO, "Default case . Other classes "); break;
        }
    });
    TVRN_LOG(LL_INFO, "Number of instances: %d", int(out.size()));
}

// Null record is ignored. The FRU number is cleared for the two listed OEM prefixes and copied
// otherwise.
void AdapterHelper::fillVPDInfo(const Json::Value& hbaData, _adapterData* record) {
    if (record == nullptr)
        return;
    const String vendor = jsonString(hbaData, "oem");
    TVRN_LOG(LL_DBG, "Adapter vendor code is :%s", vendor.c_str());
    if (beginsWithNoCase(vendor, "HP") || beginsWithNoCase(vendor, "DELL")) {
        TVRN_LOG(LL_INFO, "%s VPD info doesnt have the FRU details to print.", vendor.c_str());
        record->fruNumber.clear();
    } else {
        record->fruNumber = jsonString(hbaData, "fruNum");
    }
    record->partNumber = jsonString(hbaData, "partNum");
    String oemSerial = jsonString(hbaData, "oemSerialNum");
    // When the OEM serial starts with the part number, that prefix is stripped. For example, part
    // "PN12" and OEM serial "PN12SN9" give serial "SN9". An empty OEM serial leaves the earlier
    // serialNumber in place.
    if (oemSerial.size() > 0) {
        const String& part = record->partNumber;
        if (oemSerial.equal(0, part.c_str(), part.size()))
            oemSerial.remove(0, part.size());
        record->serialNumber = oemSerial;
    }
    const String uuid = jsonString(hbaData, "uuid");
    // An empty uuid leaves any earlier value, so the package tag falls back to an address-based
    // form.
    if (uuid.size() > 0)
        record->uuid = uuid;
}

// ---- builders ------------------------------------------------------------------

Instance* AdapterHelper::getPortControllerInstance(const _adapterData& a) {
    TAVRIN_PortController* pc = create<TAVRIN_PortController>(true);
    if (pc == nullptr)
        return nullptr;
    // Any adapterStatus other than kStopped is reported as in service and enabled.
    const bool stopped = a.adapterStatus == kStopped;
    pc->SystemCreationClassName.set(ProviderUtil::getClassName(CID_COMPUTER_SYSTEM));
    pc->SystemName.set(a.hostName);
    pc->CreationClassName.set(ProviderUtil::getClassName(CID_PORT_CONTROLLER));
    pc->DeviceID.set(adapterAddress(a));
    pc->Name.set(a.serialNumber);
    pc->ElementName.set(a.serialNumber);
    pc->OperationalStatus.set(arrayOf<uint16>({uint16(a.adapterStatus)}));
    pc->StatusDescriptions.set(
        stringsOf({stopped ? "The adapter is disabled" : "The adapter is in service"}));
    pc->EnabledState.set(stopped ? ENABLED_STATE_DISABLED : ENABLED_STATE_ENABLED);
    pc->Caption.set(String(productText(a)));
    pc->Description.set(String(productText(a)));
    pc->ControllerType.set(a.isCNA ? CONTROLLER_TYPE_OTHER : CONTROLLER_TYPE_FC);
    if (a.isCNA)
        pc->OtherControllerType.set(String("CNA - FC and Ethernet types"));
    return pc;
}

Instance* AdapterHelper::getPhysicalPackageInstance(const _adapterData& a) {
    TAVRIN_PhysicalPackage* pp = create<TAVRIN_PhysicalPackage>(true);
    if (pp == nullptr)
        return nullptr;
    // The tag prefers the VPD uuid. Otherwise it is built from the address: a CNA appends its MAC
    // after the fixed prefix. An FC HBA splits its WWN after four characters, so 21000024ff123456
    // becomes 10000000-0000-0000-2100-0024ff123456.
    String tag;
    if (a.uuid.size() > 0) {
        tag = a.uuid;
    } else if (a.isCNA) {
        tag = String("10000000-0000-0000-0000-", a.adapterMac.c_str());
    } else {
        tag = String("10000000-0000-0000-", a.adapterWwn.substr(0, 4).c_str(), "-");
        tag.append(a.adapterWwn.substr(4));
    }
    pp->CreationClassName.set(String("TAVRIN_PhysicalPackage"));
    pp->Tag.set(tag);
    pp->Manufacturer.set(a.vendorCode);
    pp->Caption.set(String(productText(a)));
    pp->ElementName.set(String(productText(a)));
    pp->Description.set(String(productText(a)));
    pp->Name.set(adapterTitle(a));
    pp->Model.set(a.model);
    pp->SerialNumber.set(a.serialNumber);
    pp->PartNumber.set(a.partNumber);
    pp->SKU.set(a.fruNumber);
    pp->PackageType.set(PACKAGE_TYPE_MODULE_CARD);
    return pp;
}

Instance* AdapterHelper::getProductInstance(const _adapterData& a) {
    TAVRIN_Product* product = create<TAVRIN_Product>(true);
    if (product == nullptr)
        return nullptr;
    product->Name.set(String("TAVRIN CIM Provider"));
    product->IdentifyingNumber.set(a.serialNumber);
    product->Vendor.set(a.vendorCode);
    product->Version.set(a.firmwareVersion);
    product->ElementName.set(String(productText(a)));
    product->Caption.set(String(productText(a)));
    product->Description.set(String(productText(a)));
    return product;
}

// isNetworkDriver matters only for SOFTWARE_DRIVER; BIOS and firmware calls pass false.
Instance* AdapterHelper::getAdapterSoftwareIdentityInstance(const _adapterData& a,
                                                            softwareType_t type,
                                                            bool isNetworkDriver) {
    TVRN_LOG(LL_INFO, "Software Type is : %s", type == SOFTWARE_DRIVER ? "Driver" : "Firmware");
    TAVRIN_AdapterSoftwareIdentity* si = create<TAVRIN_AdapterSoftwareIdentity>(true);
    if (si == nullptr)
        return nullptr;
    const SoftwareText t = softwareText(a, type, isNetworkDriver);
    si->InstanceID.set(t.instanceId);
    si->Name.set(t.name);
    si->Caption.set(t.caption);
    si->Description.set(t.caption);
    si->ElementName.set(t.caption);
    si->VersionString.set(t.version);
    si->Classifications.set(arrayOf<uint16>({t.classification}));
    // The two IdentityInfoType entries pair by position with the two IdentityInfoValue entries
    // built below: softwareId, then "Primary".
    si->IdentityInfoType.set(stringsOf({"SoftwareID", "SoftwareStatus"}));
    Array<String> info;
    info.append(t.softwareId);
    info.append(String("Primary"));
    si->IdentityInfoValue.set(info);
    si->Manufacturer.set(a.vendorCode);
    return si;
}

}  // namespace CPTA
