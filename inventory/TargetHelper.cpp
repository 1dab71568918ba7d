/*
 * Turns the adapter library's remote-port replies into CIM instances for the LUNs behind target
 * ports. getTargetInstances lists the remote ports of one local port and asks for each port's
 * complete data. It skips ports that are not targets or are the wrong device kind, reads each LUN
 * with readLun, and hands it to the getter for a tape drive, storage extent or logical disk. Every
 * getter starts from newLunInstance for the shared keys. Extents and tape drives take their Name
 * from the kLunNamings row chosen by lunDescIdType, which readLun overrides when the reply has no
 * description.
 */
#include "inventory/TargetHelper.h"

#include <cstdio>

#include "gateway/CIMProviderTfaj.h"
#include "gateway/GuardedCall.h"
#include "gateway/JsonAccess.h"
#include "gateway/ProviderUtil.h"
#include "inventory/InventoryCommon.h"
#include "schema/Value_Codes.h"
#include "schema/generated/TAVRIN_LogicalDisk.h"
#include "schema/generated/TAVRIN_StorageExtent.h"
#include "schema/generated/TAVRIN_TapeDrive.h"

namespace CPTA {

namespace {

// How a LUN is named, by the kind of identifier its description holds.
struct LunNaming {
    // Matched against _hbaLunInfo::lunDescIdType; readLun may replace that value with
    // kIdTypeSerial or kIdTypeNone.
    uint32 idType;
    // COMPOSED joins vendor, product and serial; DESCRIPTION uses lunDescription as it stands;
    // UNKNOWN gives the text "Unable To Fetch".
    enum { COMPOSED, DESCRIPTION, UNKNOWN } source;
    // Only getStorageExtentInstance copies nameFormat and nameNamespace; tape drives and logical
    // disks ignore them.
    uint16 nameFormat;
    uint16 nameNamespace;
};

const uint32 kIdTypeSerial = 0;  // no description; named by vendor, product and serial
const uint32 kIdTypeNone = 10;   // neither description nor serial

// Searched in order by namingOf, so an idType missing from these six rows, such as 4, gets no
// naming.
const LunNaming kLunNamings[] = {
    {kIdTypeSerial, LunNaming::COMPOSED, 7, 7}, {1, LunNaming::DESCRIPTION, 11, 4},
    {2, LunNaming::DESCRIPTION, 10, 3},         {3, LunNaming::DESCRIPTION, 9, 2},
    {8, LunNaming::DESCRIPTION, 1, 1},          {kIdTypeNone, LunNaming::UNKNOWN, 0, 0},
};

// Linear scan that returns the first row with this idType, or nullptr when no row matches.
const LunNaming* namingOf(uint32 idType) {
    for (const LunNaming& n : kLunNamings)
        if (n.idType == idType)
            return &n;
    return nullptr;
}

// The LUN's Name; null naming when the kind of identifier is not known.
String lunName(const _hbaLunInfo& lun, const LunNaming* naming) {
    // An id type with no table row gives an empty Name, not the "Unable To Fetch" text.
    if (naming == nullptr)
        return String();
    switch (naming->source) {
        case LunNaming::COMPOSED: {
            // Gives "vendor+product+serial", each part passed through trimString with its field
            // width plus one.
            String name = ProviderUtil::trimString(lun.vendor, _hbaLunInfo::VENDOR_WIDTH + 1);
            name.append('+');
            name.append(ProviderUtil::trimString(lun.productId, _hbaLunInfo::PRODUCT_ID_WIDTH + 1));
            name.append('+');
            name.append(
                ProviderUtil::trimString(lun.productSerialNumber, _hbaLunInfo::SERIAL_WIDTH + 1));
            return name;
        }
        case LunNaming::DESCRIPTION: return lun.lunDescription;
        case LunNaming::UNKNOWN: break;
    }
    // Reached only for the UNKNOWN row, that is, when readLun found neither a description nor a
    // serial.
    return String("Unable To Fetch");
}

// The properties all three classes share.
template <class C>
C* newLunInstance(const char* className, const char* description, const _hbaPortInfo& port,
                  const _hbaLunInfo& lun) {
    // A failed create gives nullptr, which each getter returns unchanged to getTargetInstances.
    C* instance = create<C>(true);
    if (instance == nullptr)
        return nullptr;
    // LUN number 5 gives "LUN_5"; the buffer holds any unsigned value with room to spare.
    char element[32];
    std::snprintf(element, sizeof(element), "LUN_%u", unsigned(lun.lunNumber));
    // Device id is port id, "_", remote WWN (colons already removed by readLun), "_", vendor, "_",
    // product, "_", the element text.
    String deviceId(port.portId.c_str(), "_", lun.remotePortWwn.c_str());
    deviceId.append('_');
    deviceId.append(ProviderUtil::trimString(lun.vendor, _hbaLunInfo::VENDOR_WIDTH + 1));
    deviceId.append('_');
    deviceId.append(ProviderUtil::trimString(lun.productId, _hbaLunInfo::PRODUCT_ID_WIDTH + 1));
    deviceId.append('_');
    deviceId.append(element);
    setDeviceKeys(instance, className, port.hostName, deviceId);
    // ElementName carries only the LUN number, so LUNs with the same number behind different ports
    // share it.
    instance->ElementName.set(String(element));
    Array<String> ids;
    ids.append(deviceId);
    instance->OtherIdentifyingInfo.set(ids);
    instance->IdentifyingDescriptions.set(stringsOf({description}));
    instance->OperationalStatus.set(arrayOf<uint16>({OPERATIONAL_STATUS_OK}));
    return instance;
}

}  // namespace

// One function-local static, built on first call and shared by every caller.
TargetHelper* TargetHelper::getTargetHelperObject() {
    static TargetHelper instance;
    return &instance;
}

bool TargetHelper::readLun(const Json::Value& u, const String& remotePortWwn, _hbaLunInfo& lun) {
    // Resetting first keeps fields from an earlier LUN out of this one, for example a serial when
    // this LUN has a description.
    lun = _hbaLunInfo();
    lun.remotePortWwn = ProviderUtil::eraseColonsFromIndex(remotePortWwn);
    // Vendor, number and productID are required; when any is missing, the caller skips only this
    // LUN.
    if (!jsonHas(u, "vendor", Json::stringValue) || !jsonHas(u, "number", Json::uintValue) ||
        !jsonHas(u, "productID", Json::stringValue)) {
        TVRN_LOG(LL_ERR, "LUN info is NOT available");
        return false;
    }
    lun.lunNumber = jsonUInt(u, "number");
    lun.vendor = ProviderUtil::firstChars(jsonString(u, "vendor"), _hbaLunInfo::VENDOR_WIDTH);
    lun.productId =
        ProviderUtil::firstChars(jsonString(u, "productID"), _hbaLunInfo::PRODUCT_ID_WIDTH);
    // The reported id type is kept only when a description is present, and it may have no
    // kLunNamings row.
    lun.lunDescIdType = jsonUInt(u, "lunDescIdType");
    if (jsonHas(u, "lunDescription", Json::stringValue)) {
        lun.lunDescription = ProviderUtil::firstChars(jsonString(u, "lunDescription"),
                                                      _hbaLunInfo::DESCRIPTION_WIDTH);
    } else if (jsonHas(u, "productSerialNumber", Json::stringValue)) {
        lun.productSerialNumber = ProviderUtil::firstChars(jsonString(u, "productSerialNumber"),
                                                           _hbaLunInfo::SERIAL_WIDTH);
        // Without a description, the serial decides naming: kIdTypeSerial selects the COMPOSED row
        // and kIdTypeNone the UNKNOWN row.
        lun.lunDescIdType = kIdTypeSerial;
    } else {
        lun.lunDescIdType = kIdTypeNone;
    }
    return true;
}

Array<Instance*> TargetHelper::getTargetInstances(const _hbaPortInfo& port, classId_t classId,
                                                  const PortScope& scope) {
    // runWalk gathers what the lambda adds to out into the returned array.
    return runWalk("TargetHelper::getTargetInstances", [&](InstanceList& out) {
        Log_Trace trace(TVRN_SOURCE_FILE, __LINE__, "getTargetInstances");
        Json::Value request, remotePorts;
        // When listing fails, the walk adds nothing and the result is empty.
        if (!listRemotePorts(port.portId, scope.namedRemote(), request, remotePorts)) {
            trace.skip_return();
            return;
        }
        TVRN_LOG(LL_DBG, "libGetAllRemotePorts. Number of rports -  %d", int(remotePorts.size()));

        for (Json::ArrayIndex k = 0; k < remotePorts.size(); k++) {
            String remoteWwn = jsonString(remotePorts[k], "remotePortWwn");
            // The scope compares colon-free WWNs, so colons are erased before it is asked.
            if (!scope.admitsRemote(ProviderUtil::eraseColonsFromIndex(remoteWwn)))
                continue;
            // The same request object is reused; only rPortWwn changes from port to port.
            request["rPortWwn"] = jsonText(remoteWwn);
            Json::Value answer;
            guardedCall(LibCall("libGetCompleteRemotePort"), libGetCompleteRemotePort, request,
                        answer);
            // Without its device data the remote port cannot be told from
            // one that is no target: a broken answer.
            if (!ProviderUtil::isValidJsonResponse(answer) ||
                !jsonHas(answer, "deviceData", Json::objectValue)) {
                TVRN_LOG(LL_ERR, "libGetCompleteRemotePort response is null or has error");
                continue;
            }
            // From here on, the WWN from remotePortWwn, not the listed one, keys the LUNs of this
            // port.
            remoteWwn = remotePortWwn(remotePorts[k], answer);
            TVRN_LOG(LL_DBG, "Loop for the rport index =   %d", int(k));
            const Json::Value& device = jsonObject(answer, "deviceData");
            if (!jsonBool(device, "isTarget")) {
                TVRN_LOG(LL_DBG, "Nothing to do since the its not a Target Rport.");
                continue;
            }
            const String type = jsonString(device, "type");
            TVRN_LOG(LL_DBG, "Device type = %s", type.c_str());
            // Tape and media changer ports feed only the tape drive class; every other type feeds
            // storage extents or logical disks. A disk port is therefore skipped when classId is
            // CID_TAPE_DRIVE.
            const bool tape = type == "Tape" || type == "Media Changer";
            const bool wanted = tape ? classId == CID_TAPE_DRIVE
                                     : classId == CID_STORAGE_EXTENT || classId == CID_LOGICAL_DISK;
            if (!wanted) {
                TVRN_LOG(LL_INFO, "Continue with next rport. Looking for another device type ");
                continue;
            }
            TVRN_LOG(LL_DBG, "rPortWwns[%d]=%s", int(k), remoteWwn.c_str());
            if (!jsonHas(answer, "lunList", Json::arrayValue)) {
                TVRN_LOG(LL_ERR, "No LUN Info is available for Rport %s.", remoteWwn.c_str());
                continue;
            }
            const Json::Value& luns = jsonArray(answer, "lunList");
            TVRN_LOG(LL_DBG, "Number of Luns = %d.", int(luns.size()));
            for (const Json::Value& element : luns) {
                _hbaLunInfo lun;
                // A LUN missing required fields is dropped without affecting its siblings.
                if (!readLun(element, remoteWwn, lun))
                    continue;
                if (tape)
                    out.add(getTapeDriveInstance(port, lun));
                else if (classId == CID_STORAGE_EXTENT)
                    out.add(getStorageExtentInstance(port, lun));
                else
                    out.add(getLogicalDiskInstance(port, lun));
            }
        }
    });
}

// For id type 2 this sets NameFormat 10 and NameNamespace 3; an id type with no row gets an empty
// Name and cleared format fields.
Instance* TargetHelper::getStorageExtentInstance(const _hbaPortInfo& port, const _hbaLunInfo& lun) {
    TAVRIN_StorageExtent* extent = newLunInstance<TAVRIN_StorageExtent>(
        "TAVRIN_StorageExtent", "It is a unique identification for a Storage Extent", port, lun);
    if (extent == nullptr)
        return nullptr;
    const LunNaming* naming = namingOf(lun.lunDescIdType);
    extent->Name.set(lunName(lun, naming));
    if (naming != nullptr) {
        extent->NameFormat.set(naming->nameFormat);
        extent->NameNamespace.set(naming->nameNamespace);
    } else {
        TVRN_LOG(LL_ERR, "Default idType. Should not have reached here. ");
        extent->NameFormat.clear();
        extent->NameNamespace.clear();
    }
    TVRN_LOG(LL_DBG, "Returned instance of StorageExtent for port WWN= %s", port.portId.c_str());
    return extent;
}

Instance* TargetHelper::getTapeDriveInstance(const _hbaPortInfo& port, const _hbaLunInfo& lun) {
    TAVRIN_TapeDrive* tape = newLunInstance<TAVRIN_TapeDrive>(
        "TAVRIN_TapeDrive", "It is a unique identification for a Tape Drive", port, lun);
    if (tape == nullptr)
        return nullptr;
    // An unknown id type is only logged; the instance is still returned, with an empty Name.
    const LunNaming* naming = namingOf(lun.lunDescIdType);
    if (naming == nullptr)
        TVRN_LOG(LL_ERR, "Default case for lunInfo.idType. Should not have reached here. ");
    tape->Name.set(lunName(lun, naming));
    TVRN_LOG(LL_DBG, "Returned instance of TapeDrive for port WWN= %s", port.portId.c_str());
    return tape;
}

Instance* TargetHelper::getLogicalDiskInstance(const _hbaPortInfo& port, const _hbaLunInfo& lun) {
    TAVRIN_LogicalDisk* disk = newLunInstance<TAVRIN_LogicalDisk>(
        "TAVRIN_LogicalDisk", "It is a unique identification for a Logical Disk", port, lun);
    if (disk == nullptr)
        return nullptr;
    // Always the raw description, whatever the id type, so it is empty when readLun took the
    // serial or no-description branch.
    disk->Name.set(lun.lunDescription);
    disk->NameFormat.set(NAME_FORMAT_OTHER);
    disk->NameNamespace.set(NAME_NAMESPACE_OTHER);
    TVRN_LOG(LL_DBG, "Returned instance of logicalDisk for port WWN= %s", port.portId.c_str());
    return disk;
}

}  // namespace CPTA
