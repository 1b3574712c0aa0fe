# Runs the real tallyvane-cli import on a notification file, with the clock
# fixed by TALLYVANE_TODAY: cmake -DCLI=... -DWORK=... -DNOTIFICATION=... -P ImportEndToEnd.cmake

include("${CMAKE_CURRENT_LIST_DIR}/RunCli.cmake")

run_cli(0 init "${WORK}/db.zov" --app "PocketTally")
run_cli(0 import "${WORK}/db.zov" "${NOTIFICATION}" --app "PocketTally")
if(NOT out STREQUAL "imported: 1 duplicates: 0 failed: 0\n")
  message(FATAL_ERROR "import printed '${out}'")
endif()
run_cli(0 dump "${WORK}/db.zov")
# The customer number and the fallback order date come from TALLYVANE_TODAY.
if(NOT out MATCHES "\"CustomerNumber\": \"061124-0\"")
  message(FATAL_ERROR "no customer number of 11 June 2024 in:\n${out}")
endif()
# Logs without a line are not written; a second import finds the customer
# again and logs it next to the database.
if(EXISTS "${WORK}/missing customers.txt" OR EXISTS "${WORK}/mentioned twice.txt")
  message(FATAL_ERROR "an import with nothing to log wrote a log")
endif()
run_cli(0 import "${WORK}/db.zov" "${NOTIFICATION}" --app "PocketTally")
if(NOT out STREQUAL "imported: 0 duplicates: 1 failed: 0\n")
  message(FATAL_ERROR "the second import printed '${out}'")
endif()
if(NOT EXISTS "${WORK}/mentioned twice.txt")
  message(FATAL_ERROR "the log is not next to the database")
endif()
run_cli(0 check "${WORK}/db.zov")
