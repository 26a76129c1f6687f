#pragma once
// Why a connection to the broker failed or ended, in the log's words: one place that turns
// what libmosquitto, the system and OpenSSL said into a reason a person can act on.
#include <string>

namespace toran::gateway::mqtt {

struct BrokerFailure {
  int rc = 0;           // libmosquitto's result (MOSQ_ERR_...)
  int saved_errno = 0;  // errno right after that result
  bool accepted = false;  // the broker had accepted this connection (its CONNACK came)
  int keep_alive = 0;     // seconds
  std::string refusal;    // the broker's CONNACK refusal in words; empty: none
  std::string tls_verify;  // OpenSSL's verify result when it refused the broker's certificate
  std::string library_error;  // the library's last error line (OpenSSL's reason, say)
  // Connections in a row, this one included, that the broker closed soon after it accepted
  // them: two or more is what another client with the same client id does.
  int closed_soon_in_a_row = 0;
  std::string client_id;
};

// The broker closed the connection itself (an end of file or a reset), not a keep-alive that
// ran out, a refusal or a failure of this side.
bool ClosedByBroker(int rc, int saved_errno);

std::string FailureReason(const BrokerFailure& failure);

}  // namespace toran::gateway::mqtt
