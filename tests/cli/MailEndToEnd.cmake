# Runs the real tallyvane-cli through a mailing: a database restored from
# JSON, a stationery exported and imported again, expanded for one customer,
# queued for the subscribers, and the outbox read back with dump. The clock is
# fixed by TALLYVANE_TODAY. cmake -DCLI=... -DWORK=... -P MailEndToEnd.cmake

include("${CMAKE_CURRENT_LIST_DIR}/RunCli.cmake")

file(WRITE "${WORK}/db.json" [=[
{
  "author": {"FirstName": "Ann", "EMail": "ann@pellmoor.example", "SmtpServer": "smtp.pellmoor.example",
             "SmtpLogin": "ann", "Signature": "Ann for <APP>"},
  "stationeries": [{"Name": "Welcome", "Subject": "Hi <RFNAME>",
                    "Body": "Dear <RFNAME>,\r\nyour code: <REGCODE>\r\n<SIGNATURE>\r\n",
                    "CustomerGroups": "111111111111", "RecipientScope": 1}],
  "applications": [{"Name": "Tally Pro", "customers": [
    {"FirstName": "Bob", "LastName": "Baker", "EMail": "Bob Baker <bob@example.com>", "Newsletter": true,
     "RegistrationKeys": "KEY-1", "CustomerNumber": "n1"},
    {"FirstName": "", "LastName": "Nofirst", "EMail": "nofirst@example.com", "Newsletter": true,
     "RegistrationKeys": "KEY-2", "CustomerNumber": "n2"},
    {"FirstName": "<DOWN>", "LastName": "Odd", "EMail": "odd@example.com", "Newsletter": true,
     "RegistrationKeys": "KEY-3", "CustomerNumber": "n3"},
    {"FirstName": "Quiet", "LastName": "One", "EMail": "quiet@example.com", "Newsletter": false,
     "RegistrationKeys": "KEY-4", "CustomerNumber": "n4"}]}]
}
]=])
run_cli(0 restore "${WORK}/db.json" "${WORK}/db.zov")

# Out to a .sta file and in again under a free name.
run_cli(0 stationery export "${WORK}/db.zov" "Welcome" "${WORK}/welcome.sta")
run_cli(0 stationery import "${WORK}/db.zov" "${WORK}/welcome.sta")
if(NOT out STREQUAL "imported: copy of Welcome\n")
  message(FATAL_ERROR "stationery import printed '${out}'")
endif()

run_cli(0 mail expand "${WORK}/db.zov" --app "Tally Pro" --stationery "copy of Welcome" --customer n3)
if(NOT out STREQUAL "Subject: Hi <DOWN>\n\nDear <DOWN>,\nyour code: KEY-3\nAnn for Tally Pro\n")
  message(FATAL_ERROR "mail expand printed '${out}'")
endif()

run_cli(0 mail queue "${WORK}/db.zov" --app "Tally Pro" --stationery "copy of Welcome")
if(NOT out STREQUAL "queued: 2 skipped: 1\n")
  message(FATAL_ERROR "mail queue printed '${out}'")
endif()
run_cli(0 check "${WORK}/db.zov")

run_cli(0 dump "${WORK}/db.zov")
string(JSON messages LENGTH "${out}" outbox)
string(JSON mails LENGTH "${out}" outbox 0 mails)
string(JSON created GET "${out}" outbox 0 Created)
string(JSON subject GET "${out}" outbox 0 Info 0)
string(JSON address GET "${out}" outbox 0 mails 0 Fields 1)
string(JSON name GET "${out}" outbox 0 mails 1 Fields 0)
string(JSON line GET "${out}" outbox 0 mails 1 Body 1)
string(JSON state GET "${out}" outbox 0 mails 1 State)
set(got "${messages} ${mails} ${created} ${subject} ${address} ${name} ${line} ${state}")
set(expected "1 2 2024-06-11 Hi <RFNAME> bob@example.com <DOWN> Odd your code: KEY-3 2")
if(NOT got STREQUAL expected)
  message(FATAL_ERROR "the outbox holds '${got}', expected '${expected}'")
endif()
