/*
 * Chooses the one reason to log for a broker connection that failed or ended. FailureReason goes
 * through the recorded facts and returns at the first that fits, so the order of its tests
 * matters: a refusal or a certificate verdict outranks the result code, and the general error text
 * comes last.
 */
#include "tools/gateway/mqtt/broker_failure.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

#include "tools/gateway/log_texts.h"

namespace toran::gateway::mqtt {

bool ClosedByBroker(int rc, int saved_errno) {
  // A reset or broken pipe arrives as MOSQ_ERR_ERRNO, so errno must have been saved before another
  // call could change it.
  return rc == MOSQ_ERR_CONN_LOST ||
         (rc == MOSQ_ERR_ERRNO && (saved_errno == ECONNRESET || saved_errno == EPIPE));
}

std::string FailureReason(const BrokerFailure& f) {
  const std::string keep_alive = std::to_string(f.keep_alive);
  if (!f.refusal.empty()) return Say(LogText::kFailRefused, {f.refusal});
  if (!f.tls_verify.empty()) return Say(LogText::kFailCertificate, {f.tls_verify});
  if (f.rc == MOSQ_ERR_KEEPALIVE)
    return Say(f.accepted ? LogText::kFailNoAnswer : LogText::kFailNoConnack, {keep_alive});
  if (f.accepted && ClosedByBroker(f.rc, f.saved_errno)) {
    // A single close is reported plainly; from the second in a row the client id is named.
    if (f.closed_soon_in_a_row >= 2)
      return Say(LogText::kFailTakenOver, {std::to_string(f.closed_soon_in_a_row), f.client_id});
    return Say(LogText::kFailClosed);
  }
  // A handshake that the broker ended: OpenSSL's line says why (a client certificate wanted).
  if (f.library_error.starts_with("OpenSSL Error"))
    return Say(LogText::kFailTlsWith, {f.library_error});
  // MOSQ_ERR_ERRNO only points to errno, so the system's text is used there.
  std::string why = f.rc == MOSQ_ERR_ERRNO ? std::strerror(f.saved_errno)
                    : f.rc == MOSQ_ERR_TLS ? Say(LogText::kFailTls)
                                           : mosquitto_strerror(f.rc);
  if (!f.library_error.empty()) why += ": " + f.library_error;
  return why;
}

}  // namespace toran::gateway::mqtt
