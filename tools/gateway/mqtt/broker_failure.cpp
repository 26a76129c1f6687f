#include "tools/gateway/mqtt/broker_failure.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

namespace toran::gateway::mqtt {

bool ClosedByBroker(int rc, int saved_errno) {
  return rc == MOSQ_ERR_CONN_LOST ||
         (rc == MOSQ_ERR_ERRNO && (saved_errno == ECONNRESET || saved_errno == EPIPE));
}

std::string FailureReason(const BrokerFailure& f) {
  const std::string keep_alive = std::to_string(f.keep_alive) + " s";
  if (!f.refusal.empty()) return "the broker refused: " + f.refusal;
  if (!f.tls_verify.empty())
    return "TLS: the broker's certificate is refused: " + f.tls_verify;
  if (f.rc == MOSQ_ERR_KEEPALIVE)
    return f.accepted
               ? "no answer from the broker within the keep-alive of " + keep_alive +
                     ": the broker is held up or the network is cut"
               : "the broker took the TCP connection but did not answer the CONNECT within " +
                     keep_alive;
  if (f.accepted && ClosedByBroker(f.rc, f.saved_errno)) {
    if (f.closed_soon_in_a_row >= 2)
      return "the broker closed the connection soon after accepting it, " +
             std::to_string(f.closed_soon_in_a_row) +
             " times in a row: another client with the client id " + f.client_id +
             " takes the session over (each gateway needs a client id of its own)";
    return "the broker closed the connection";
  }
  // A handshake that the broker ended: OpenSSL's line says why (a client certificate wanted).
  if (f.library_error.starts_with("OpenSSL Error")) return "TLS failed: " + f.library_error;
  std::string why = f.rc == MOSQ_ERR_ERRNO ? std::strerror(f.saved_errno)
                    : f.rc == MOSQ_ERR_TLS ? "TLS failed"
                                           : mosquitto_strerror(f.rc);
  if (!f.library_error.empty()) why += ": " + f.library_error;
  return why;
}

}  // namespace toran::gateway::mqtt
