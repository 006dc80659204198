#pragma once

#include <QString>

// Every statement the validator runs on its local store. The texts are the store's contract with
// the rest of the program; the only value ever written into a statement text is the integer of
// the quota update.
namespace StoreStatements {

inline constexpr const char* kSelectQuota = "select quota from quota where id=1";
inline constexpr const char* kSelectUsername = "select username from config where id=1";
inline constexpr const char* kSelectPassword = "select password from config where id=1";
inline constexpr const char* kSelectImei = "select imei from config where id=1";
inline constexpr const char* kSelectDealerId = "select dealer_id from config where id=1";
inline constexpr const char* kSelectParkingId = "select parking_id from config where id=1";
inline constexpr const char* kSelectClientId = "select client_id from config where id=1";
inline constexpr const char* kSelectRuleType = "select rule_type from config where id=1";

// "update quota set "quota"=<quota> where id=1", the number in decimal with its minus sign when
// negative and no spaces around it. It changes the row id 1 when there is one and never inserts.
QString updateQuota(int quota);

} // namespace StoreStatements
