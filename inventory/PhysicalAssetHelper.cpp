/*
 * Builds TAVRIN_PhysicalConnector instances from the optics of the adapters' ports. Both entry
 * points run under runWalk, so a library exception ends the walk there and nothing built is
 * leaked. walk lists the adapters through ProviderUtil and asks the PortHelper singleton for each
 * adapter's ports, then each port's details and optics. readOptic turns the optics answer into an
 * _sfpInfo record, and getPhysicalConnectorInstance copies that record into the instance. A port
 * whose details or optics cannot be read is skipped, and the walk goes on.
 */
#include "inventory/PhysicalAssetHelper.h"

#include "gateway/JsonAccess.h"
#include "gateway/ProviderUtil.h"
#include "inventory/ConnectorTag.h"
#include "inventory/InventoryCommon.h"
#include "inventory/PortHelper.h"
#include "schema/Value_Codes.h"
#include "schema/generated/TAVRIN_PhysicalConnector.h"

namespace CPTA {

// One object serves the whole process. C++ builds the function-local static on the first call, and
// that first construction is thread-safe.
PhysicalAssetHelper* PhysicalAssetHelper::getPhysicalAssetHelperObject() {
    static PhysicalAssetHelper instance;
    return &instance;
}

// Calls walk without the adapter and port filters.
Array<Instance*> PhysicalAssetHelper::getInstancesByClass(classId_t classId) {
    return runWalk("PhysicalAssetHelper::getInstancesByClass",
                   [&](InstanceList& out) { walk(classId, out); });
}

Array<Instance*> PhysicalAssetHelper::getInstancesByPosition(classId_t classId,
                                                             unsigned adapterNumber,
                                                             unsigned portPosition) {
    return runWalk("PhysicalAssetHelper::getInstancesByPosition", [&](InstanceList& out) {
        // adapterNumber counts from 1 and portPosition from 0. walk reads an adapter filter of 0
        // as "every adapter", so a 0 here returns an empty list rather than every connector.
        // Example: (2, 1) yields at most the connector of the second port listed for adapter 2.
        if (adapterNumber > 0)
            walk(classId, out, adapterNumber, portPosition);
    });
}

void PhysicalAssetHelper::walk(classId_t classId, InstanceList& out, unsigned onlyAdapter,
                               unsigned onlyPort) {
    Json::Value adapters;
    const int count = ProviderUtil::getNumberOfAdapters(adapters);
    // A count below 1, whatever its cause, ends the walk with an empty answer and a warning, not
    // with a failed request.
    if (count < 1) {
        TVRN_LOG(LL_WARN, "No adapters in the system. ");
        return;
    }
    PortHelper* ports = PortHelper::getPortHelperObject();
    for (int number = 1; number <= count; number++) {
        if (onlyAdapter != 0 && unsigned(number) != onlyAdapter)
            continue;
        // The key comes from the same list that gave the count, counted from 1 like `number`.
        const String key = adapterKeyAt(adapters, number);
        Json::Value details;
        if (ProviderUtil::getAdapterDetails(key, details) != 0) {
            // Only this adapter is lost; the ones after it still have connectors.
            TVRN_LOG(LL_INFO, "Unable to get Adapter info %d - %s", number, key.c_str());
            continue;
        }
        Json::Value portList;
        // Too few ports is only logged. The loop below still reads whatever indexStrings the
        // answer holds.
        if (ports->getNumberOfPorts(key, portList) < 1)
            TVRN_LOG(LL_WARN, "There are no ports associated to Adapter id %d", number);
        const Json::Value& portKeys = jsonArray(portList, "indexStrings");
        for (Json::ArrayIndex j = 0; j < portKeys.size(); j++) {
            // The port filter applies only together with an adapter filter, and it compares the
            // 0-based position in the adapter's port list. Without an adapter filter, onlyPort is
            // ignored.
            if (onlyAdapter != 0 && j != onlyPort)
                continue;
            const String portKey = jsonAsString(portKeys[j]);
            Json::Value port;
            // The details only test that the port can be read; their content is not used, and
            // getPortDetails logs its own failures.
            if (ports->getPortDetails(portKey, port) != 0)
                continue;
            Json::Value sfp;
            const int rc = ports->getOpticsInfo(portKey, sfp);
            // Without optics there is no connector, so the port is skipped and the return code is
            // logged.
            if (rc != 0) {
                TVRN_LOG(LL_WARN, "getOpticsInfo failed for PortIndex =%d Ret = %d", int(j), rc);
                continue;
            }
            // Only connectors are built. Any other class gives an empty result and one log line
            // per port.
            if (classId == CID_PHYSICAL_CONNECTOR)
                out.add(getPhysicalConnectorInstance(readOptic(sfp, number, int(j))));
            else
                TVRN_LOG(LL_INFO, "Default case . Other classes ");
        }
    }
}

_sfpInfo PhysicalAssetHelper::readOptic(const Json::Value& sfp, int adapterNumber,
                                        int portPosition) {
    // A member missing or of the wrong type leaves its property empty; the
    // serial number also names the connector, so say which one is lost.
    for (const char* member :
         {"vendorName", "serialNo", "vendorPart", "revision", "speed", "extendedID"})
        if (!sfp.isObject() || !sfp[member].isString())
            TVRN_LOG(LL_WARN, "The optic of adapter %d port %d has no text %s", adapterNumber,
                     portPosition, member);
    _sfpInfo record;
    // The identity texts go through trimString, and the speed and extended id through firstChars,
    // each bounded by its own _sfpInfo width.
    record.vendorName =
        ProviderUtil::trimString(jsonString(sfp, "vendorName"), _sfpInfo::IDENT_WIDTH);
    record.serialNo = ProviderUtil::trimString(jsonString(sfp, "serialNo"), _sfpInfo::IDENT_WIDTH);
    record.vendorPart =
        ProviderUtil::trimString(jsonString(sfp, "vendorPart"), _sfpInfo::IDENT_WIDTH);
    record.revision =
        ProviderUtil::trimString(jsonString(sfp, "revision"), _sfpInfo::REVISION_WIDTH);
    record.speed = ProviderUtil::firstChars(jsonString(sfp, "speed"), _sfpInfo::SPEED_WIDTH);
    record.extendedId =
        ProviderUtil::firstChars(jsonString(sfp, "extendedID"), _sfpInfo::EXTENDED_ID_WIDTH);
    // The tag is built from the serial number together with the adapter number (from 1) and the
    // port position (from 0), so it depends on where the optic sits as well as on its serial.
    record.tag = connectorTag(record.serialNo, unsigned(adapterNumber), unsigned(portPosition));
    return record;
}

Instance* PhysicalAssetHelper::getPhysicalConnectorInstance(const _sfpInfo& s) {
    TAVRIN_PhysicalConnector* pc = create<TAVRIN_PhysicalConnector>(true);
    // InstanceList::add ignores null, so a failed allocation loses only this connector.
    if (pc == nullptr)
        return nullptr;
    pc->CreationClassName.set(String("TAVRIN_PhysicalConnector"));
    pc->Tag.set(s.tag);
    pc->Caption.set(String("TAVRIN_PhysicalConnector"));
    pc->ElementName.set(String("TAVRIN_PhysicalConnector"));
    // Description carries the speed text; Model and ConnectorDescription both carry the extended
    // id.
    pc->Description.set(s.speed);
    pc->Manufacturer.set(s.vendorName);
    pc->Model.set(s.extendedId);
    pc->ConnectorDescription.set(s.extendedId);
    pc->SerialNumber.set(s.serialNo);
    pc->PartNumber.set(s.vendorPart);
    pc->Version.set(s.revision);
    pc->ConnectorType.set(arrayOf<uint16>({118}));
    pc->ConnectorGender.set(CONNECTOR_GENDER_UNKNOWN);
    pc->ConnectorPinout.set(String("0"));
    pc->NumPhysicalPins.set(0);
    pc->ConnectorLayout.set(CONNECTOR_LAYOUT_OTHER);
    return pc;
}

}  // namespace CPTA
