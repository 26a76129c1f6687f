// Why a connection to the broker failed, as the log says it: each failure its own reason, so
// that a frozen broker, a refusal, a certificate and a client id used twice are told apart
// (and none of them is libmosquitto's "Unknown error.").
#include "tools/gateway/mqtt/broker_failure.h"

#include <gtest/gtest.h>
#include <mosquitto.h>

#include <cerrno>

namespace {

using toran::gateway::mqtt::BrokerFailure;
using toran::gateway::mqtt::ClosedByBroker;
using toran::gateway::mqtt::FailureReason;

TEST(MqttBrokerFailure, EachFailureHasItsReason) {
  // Builds the part the rows share; the keep-alive of 5 and the id gw-north come back in the
  // expected texts. Rows that need more fill in further fields on their own copy.
  const auto failure = [](int rc, int saved_errno, bool accepted) {
    BrokerFailure f;
    f.rc = rc;
    f.saved_errno = saved_errno;
    f.accepted = accepted;
    f.keep_alive = 5;
    f.client_id = "gw-north";
    return f;
  };
  // The return code alone does not settle the reason. MOSQ_ERR_KEEPALIVE blames a held-up broker
  // or a cut network once the connection was accepted, but an unanswered CONNECT before that.
  struct Row {
    const char* name;
    BrokerFailure failure;
    const char* reason;  // the whole reason, or its start when it ends with "..."
  } rows[] = {
      {"nothing listens", failure(MOSQ_ERR_ERRNO, ECONNREFUSED, false), "Connection refused"},
      {"a frozen broker", failure(MOSQ_ERR_KEEPALIVE, 0, true),
       "no answer from the broker within the keep-alive of 5 s: the broker is held up or the "
       "network is cut"},
      {"a port that never answers the CONNECT", failure(MOSQ_ERR_KEEPALIVE, 0, false),
       "the broker took the TCP connection but did not answer the CONNECT within 5 s"},
      {"the broker ends the connection", failure(MOSQ_ERR_CONN_LOST, 0, true),
       "the broker closed the connection"},
      {"the broker resets it", failure(MOSQ_ERR_ERRNO, ECONNRESET, true),
       "the broker closed the connection"},
      {"refused by the broker",
       [&] {
         BrokerFailure f = failure(MOSQ_ERR_CONN_REFUSED, 0, false);
         f.refusal = "Connection Refused: not authorised.";
         return f;
       }(),
       "the broker refused: Connection Refused: not authorised."},
      {"a certificate for another name",
       [&] {
         // Both TLS texts are set here, and the certificate's own reason wins over the library's
         // general error.
         BrokerFailure f = failure(MOSQ_ERR_TLS, 0, false);
         f.tls_verify = "hostname mismatch";
         f.library_error = "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed";
         return f;
       }(),
       "TLS: the broker's certificate is refused: hostname mismatch"},
      {"a handshake the broker ends",
       [&] {
         // The code is the one for a lost connection, not for TLS; the library's error text,
         // before any acceptance, is what makes it a TLS failure.
         BrokerFailure f = failure(MOSQ_ERR_CONN_LOST, 0, false);
         f.library_error = "OpenSSL Error[0]: error:0A00045C:SSL routines::tlsv13 alert";
         return f;
       }(),
       "TLS failed: OpenSSL Error[0]: error:0A00045C:SSL routines::tlsv13 alert"},
      {"closed soon after it was accepted, once",
       [&] {
         BrokerFailure f = failure(MOSQ_ERR_CONN_LOST, 0, true);
         f.closed_soon_in_a_row = 1;
         return f;
       }(),
       "the broker closed the connection"},
      {"closed soon after it was accepted, again and again",
       [&] {
         // The same failure as in the row before except for the count: one early close is an
         // ordinary one, three in a row point to a client id used twice.
         BrokerFailure f = failure(MOSQ_ERR_CONN_LOST, 0, true);
         f.closed_soon_in_a_row = 3;
         return f;
       }(),
       "the broker closed the connection soon after accepting it, 3 times in a row: another "
       "client with the client id gw-north takes the session over (each gateway needs a client "
       "id of its own)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FailureReason(row.failure), row.reason);
  }
  EXPECT_EQ(FailureReason(failure(MOSQ_ERR_KEEPALIVE, 0, true)).find("Unknown"),
            std::string::npos);
}

TEST(MqttBrokerFailure, ClosedByTheBrokerIsAnEndOfFileOrAReset) {
  // The saved errno matters only with MOSQ_ERR_ERRNO; MOSQ_ERR_CONN_LOST is enough by itself.
  // ECONNRESET and EPIPE speak of a connection that existed, while ECONNREFUSED means there never
  // was one.
  EXPECT_TRUE(ClosedByBroker(MOSQ_ERR_CONN_LOST, 0));
  EXPECT_TRUE(ClosedByBroker(MOSQ_ERR_ERRNO, ECONNRESET));
  EXPECT_TRUE(ClosedByBroker(MOSQ_ERR_ERRNO, EPIPE));
  // A missed keep-alive is silence, not a close, so it must not count as one.
  EXPECT_FALSE(ClosedByBroker(MOSQ_ERR_KEEPALIVE, 0));
  EXPECT_FALSE(ClosedByBroker(MOSQ_ERR_ERRNO, ECONNREFUSED));
  EXPECT_FALSE(ClosedByBroker(MOSQ_ERR_TLS, 0));
}

}  // namespace
