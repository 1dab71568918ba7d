// The codes of the DMTF value maps that the module sets, named after the
// maps' values. The class schema leaves the maps out, so they are written
// here, one enumeration per property (and the class that declares it).
#ifndef CPTA_SCHEMA_VALUE_CODES_H
#define CPTA_SCHEMA_VALUE_CODES_H

#include "framework/Types.h"

namespace CPTA {

// CIM_ManagedSystemElement.OperationalStatus
enum Operational_Status : uint16 {
    OPERATIONAL_STATUS_OK = 2,
    OPERATIONAL_STATUS_ERROR = 6,
    OPERATIONAL_STATUS_STARTING = 8,
    OPERATIONAL_STATUS_STOPPING = 9,
    OPERATIONAL_STATUS_STOPPED = 10,
    OPERATIONAL_STATUS_IN_SERVICE = 11,
    OPERATIONAL_STATUS_LOST_COMMUNICATION = 13,
};

// CIM_ManagedSystemElement.HealthState
enum Health_State : uint16 {
    HEALTH_STATE_UNKNOWN = 0,
    HEALTH_STATE_OK = 5,
    HEALTH_STATE_DEGRADED = 10,
    HEALTH_STATE_MINOR_FAILURE = 15,
};

// CIM_EnabledLogicalElement.EnabledState and EnabledDefault
enum Enabled_State : uint16 {
    ENABLED_STATE_OTHER = 1,
    ENABLED_STATE_ENABLED = 2,
    ENABLED_STATE_DISABLED = 3,
    ENABLED_STATE_SHUTTING_DOWN = 4,
    ENABLED_STATE_ENABLED_BUT_OFFLINE = 6,
    ENABLED_STATE_QUIESCE = 9,
};

// CIM_ComputerSystem.Dedicated
enum Dedicated : uint16 { DEDICATED_NOT_DEDICATED = 0, DEDICATED_MANAGEMENT = 14 };

// CIM_NetworkPort.LinkTechnology
enum Link_Technology : uint16 {
    LINK_TECHNOLOGY_ETHERNET = 2,
    LINK_TECHNOLOGY_FC = 4,
};

// CIM_PortController.ControllerType
enum Controller_Type : uint16 { CONTROLLER_TYPE_OTHER = 1, CONTROLLER_TYPE_FC = 4 };

// CIM_NetworkPort.UsageRestriction
enum Usage_Restriction : uint16 { USAGE_NOT_RESTRICTED = 3 };

// CIM_ProtocolEndpoint.ProtocolIFType
enum Protocol_IF_Type : uint16 { PROTOCOL_IF_TYPE_OTHER = 1 };

// CIM_SCSIProtocolEndpoint.ConnectionType and Role
enum SCSI_Connection_Type : uint16 { SCSI_CONNECTION_FIBRE_CHANNEL = 2 };
enum SCSI_Role : uint16 { SCSI_ROLE_INITIATOR = 2, SCSI_ROLE_TARGET = 3 };

// CIM_AlarmDevice.Urgency and AlarmState
enum Alarm_Urgency : uint16 { ALARM_URGENCY_NOT_SUPPORTED = 3 };
enum Alarm_State : uint16 { ALARM_STATE_OFF = 1, ALARM_STATE_ALTERNATING = 3 };

// CIM_StorageExtent.NameFormat and NameNamespace
enum Name_Format : uint16 { NAME_FORMAT_OTHER = 1 };
enum Name_Namespace : uint16 { NAME_NAMESPACE_OTHER = 1 };

// CIM_PhysicalConnector.ConnectorGender and ConnectorLayout
enum Connector_Gender : uint16 { CONNECTOR_GENDER_UNKNOWN = 0 };
enum Connector_Layout : uint16 { CONNECTOR_LAYOUT_OTHER = 1 };

// CIM_PhysicalPackage.PackageType
enum Package_Type : uint16 { PACKAGE_TYPE_MODULE_CARD = 9 };

// CIM_SoftwareIdentity.Classifications; the provider's own code is one of
// the vendor-reserved ones
enum Software_Classification : uint16 {
    SOFTWARE_DIAGNOSTIC = 7,
    SOFTWARE_VENDOR_PROVIDER = 32775,
};

// CIM_EthernetPort.Capabilities and EnabledCapabilities
enum Ethernet_Capability : uint16 { ETHERNET_CAPABILITY_UNKNOWN = 0 };

// CIM_Namespace.ClassInfo and ClassType
enum Namespace_Class_Info : uint16 { CLASS_INFO_CIM_2_8 = 11 };
enum Namespace_Class_Type : uint16 { CLASS_TYPE_CIM = 2 };

// CIM_ObjectManagerCommunicationMechanism.CommunicationMechanism
enum Communication_Mechanism : uint16 { COMMUNICATION_MECHANISM_CIM_XML = 2 };

// CIM_ObjectManagerCommunicationMechanism.FunctionalProfilesSupported and
// AuthenticationMechanismsSupported
enum Functional_Profile : uint16 {
    PROFILE_BASIC_READ = 2,
    PROFILE_BASIC_WRITE = 3,
    PROFILE_SCHEMA_MANIPULATION = 4,
    PROFILE_INSTANCE_MANIPULATION = 5,
    PROFILE_ASSOCIATION_TRAVERSAL = 6,
    PROFILE_QUALIFIER_DECLARATION = 8,
    PROFILE_INDICATIONS = 9,
};
enum Authentication_Mechanism : uint16 { AUTHENTICATION_BASIC = 3 };

// CIM_AlertIndication.AlertingElementFormat, AlertType and ProbableCause
enum Alerting_Element_Format : uint16 { ALERTING_ELEMENT_CIM_OBJECT_PATH = 2 };
enum Alert_Type : uint16 { ALERT_TYPE_OTHER = 1, ALERT_TYPE_COMMUNICATIONS = 2 };
enum Probable_Cause : uint16 { PROBABLE_CAUSE_OTHER = 1 };

}  // namespace CPTA

#endif
