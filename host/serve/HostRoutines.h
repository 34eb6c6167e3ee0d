#pragma once
// The host screens of erphost serve that run a routine export: an erphost
// command (approve, batch, remittance, return, certificate, slipprint) with
// fixed words and the fields the user fills, run as the session: its user
// (recorded where the screens record one), its company (a row of another is
// refused) and its password, on descriptor 3.
#include <httplib.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "host/Serve.h"
#include "host/serve/Sessions.h"

namespace erphost {

// What a routine's command printed, for the page: a file by its name only
// (no folder of the server, in the command's lines or in a plug-in's
// message), without the program's name before a message nor its
// command-line usage.
std::string ForTheClerk(const std::string& output);

// The page's list of the actions and their fields.
nlohmann::json HostActionsJson();

// The rows each field of the action offers to pick from, of the session's
// company (titles awaiting approval, accounts, batches, banks).
nlohmann::json HostChoicesJson(const ServeOptions& o, const Session& s, const std::string& action);

// Runs the action the request names with its fields (multipart form) in the
// session's "host" folder; answers its status, output and the files.
void RunHost(const ServeOptions& o, const Session& s, const httplib::Request& req, httplib::Response& res,
             const std::function<void(const std::string&)>& log);

}  // namespace erphost
