/*
 * Keeps one session token in the desktop's secret store, found by an "application" attribute set
 * to the configured identifier. Each call hands its BridgeReply to libsecret as callback user
 * data. The callback finishes the operation, and finish adopts the reply back and answers it. An
 * error takes precedence over the value.
 */
#include "secret-store.h"

#include <libsecret/secret.h>

#include "app-config.h"
#include "gobject-ptr.h"
#include "json.h"

namespace slatewise::gtk {

namespace {

// Function-local statics keep the schema name's characters alive as long as the schema that points
// at them. The attribute list ends with a null-named entry.
const SecretSchema* token_schema() {
  static const std::string name = std::string(config::identifier) + ".SessionToken";
  static const SecretSchema schema = {
      name.c_str(),
      SECRET_SCHEMA_NONE,
      {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

const char* application() {
  static const std::string id(config::identifier);
  return id.c_str();
}

// The page's reply travels through a libsecret callback, which adopts it again here.
void finish(gpointer data, GError* raw_error, Result<std::string> success) {
  auto reply = BridgeReply::adopt_from_callback(data);
  GErrorPtr error(raw_error);
  if (error) return reply(Error{std::string("credential storage unavailable: ") + error->message});
  reply(std::move(success));
}

}  // namespace

void secret_token_get(BridgeReply reply) {
  // The nullptr after the schema is the cancellable, so the lookup can't be cancelled.
  secret_password_lookup(
      token_schema(), nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        gchar* token = secret_password_lookup_finish(result, &error);
        // A missing token with no error answers the JSON text null. A found password is freed with
        // libsecret's own function after it is quoted.
        std::string value = token ? json::quote(token) : "null";
        if (token) secret_password_free(token);
        finish(data, error, std::move(value));
      },
      std::move(reply).release_to_callback(), "application", application(), nullptr);
}

void secret_token_set(const std::string& token, BridgeReply reply) {
  static const std::string label = std::string(config::name) + " session token";
  secret_password_store(
      token_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), token.c_str(), nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        secret_password_store_finish(result, &error);
        finish(data, error, std::string("null"));
      },
      std::move(reply).release_to_callback(), "application", application(), nullptr);
}

void secret_token_delete(BridgeReply reply) {
  secret_password_clear(
      token_schema(), nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        secret_password_clear_finish(result, &error);
        finish(data, error, std::string("null"));
      },
      std::move(reply).release_to_callback(), "application", application(), nullptr);
}

}  // namespace slatewise::gtk
