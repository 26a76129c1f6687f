#pragma once
// What the gateway's log says: its events in the user's language (host/language.h), English
// when TORAN_LANGUAGE=en, since log readers parse the English lines. One catalogue per
// language: log_texts_en.cpp, log_texts_ru.cpp. The part a line comes from ("modbus:",
// "mqtt:", ...) stays a tag in both; what a peer said (a client's topic, a library's or the
// system's reason) is an argument and stays as it came. The site file's mistakes and the usage
// are the host's texts (host/host_texts.h).
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/texts.h"

namespace toran::gateway {

enum class LogText {
  // The site's cabinets and lines (site.cpp).
  kCabinetStarts,  // {1} the cabinet, {2} its unit, {3} its address, {4} where it is
  kNoUnit,
  kUnit,
  kBuiltInEmulated,
  kOnLine,
  kLinesClosed,
  kServedAgain,
  kNotServed,
  kLineEvent,
  // The Modbus server (modbus/).
  kModbusCannotListen,
  kModbusListening,
  kModbusReadOnly,
  kModbusStopped,
  kModbusCannotAccept,
  kModbusLeftOut,
  kModbusLeftOutKind,
  kModbusClientConnected,
  kModbusClientConnectedNoWrite,
  kModbusClientClosed,
  kModbusClientWrite,
  // Why a client was closed, and the kinds of the lines about clients (their bound).
  kClientDisconnected,
  kClientGone,
  kClientRequestNotWhole,
  kClientRepliesUnread,
  kClientIdle,
  kClientNoModbus,
  kClientMadeRoomSilent,
  kClientMadeRoomNoRequest,
  kLimitPerAddress,
  kLimitOfClients,
  kKindConnected,
  kKindWriteTaken,
  kKindWriteRefused,
  kKindDisconnected,
  kKindGone,
  kKindNotWhole,
  kKindRepliesUnread,
  kKindIdle,
  kKindNoModbus,
  kKindRoomPerAddress,
  kKindRoom,
  // What became of a Modbus write (modbus/request_handler.cpp).
  kWriteTaken,
  kWriteNoUnit,
  kWriteBadLength,
  kWriteNotAllowed,
  kWriteException,
  kWriteOutside,
  kWriteReadOnly,
  kWriteOutOfRange,
  kWriteNoCabinet,
  // The service (service/).
  kMqttCannotStart,
  kSchedulesNoFolder,
  kSchedulesFollowsPushed,
  kJournalCannotOpen,
  kJournalInMemory,
  kJournalAt,
  kNothingToReload,
  // The reload of the site file (service/gateway.cpp, service/reload_plan.cpp).
  kReloadReading,
  kReloadMistake,
  kReloadRefused,
  kReloadTaken,
  kReloadAdded,
  kReloadRemoved,
  kReloadChanged,
  kReloadLineOpened,
  kReloadLineClosed,
  kReloadNeedsRestart,
  kReloadMqttNeedsRestart,
  kReloadMqttNeedsRestartNone,
  kSignalIgnored,
  kStopping,
  kRunTimeOver,
  kStopped,
  // The MQTT client (mqtt/): its connection, why it failed, its messages and the centre's.
  kMqttLost,
  kMqttCannotConnect,
  kMqttCannotPublish,
  kMqttOfflineUnacknowledged,
  kMqttDisconnected,
  kMqttConnectedKept,
  kMqttConnectedNew,
  kMqttSubscriptionRefused,
  kMqttLibraryCannotStart,
  kMqttLastWillFailed,
  kMqttUserNameFailed,
  kMqttTlsSetFailed,
  kMqttNotMadeOutTo,
  kFailRefused,
  kFailCertificate,
  kFailNoAnswer,
  kFailNoConnack,
  kFailTakenOver,
  kFailClosed,
  kFailTlsWith,
  kFailTls,
  kMqttPublished,
  kMqttStateNotPublished,
  kMqttCommandNotHandled,
  kWithId,
  kMqttNotCommandTopic,
  kMqttRetainedCommand,
  kMqttEmptyCommand,
  kMqttCommandAgain,
  kMqttCommandTaken,
  kMqttCommandRefused,
  kMqttRequestRefused,
  kMqttRequestAnswered,
  kMqttHomeAssistantOnline,
  kMqttDiscoveryRemoved,
  kMqttRetainedRequest,
  kMqttRetainedOrEmpty,
  kMqttScheduleAgain,
  kMqttSchedule,
  kMqttGroupCommandAgain,
  kMqttGroupCommand,
  kMqttAckNoCabinet,
  kMqttAckRefused,
  kMqttAcknowledged,
  // The status the service manager shows (service/service_manager.cpp).
  kStatus,
  kStatusCabinet,
  kStatusCabinets,
  kStatusClient,
  kStatusClients,
  kStatusBrokerConnected,
  kStatusBrokerDisconnected,
  kCount
};

TORAN_TEXT_CATALOGUE(LogText, kLogTextsEnglish, kLogTextsRussian, kLogCatalogue)

}  // namespace toran::gateway
