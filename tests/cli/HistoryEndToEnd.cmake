# Runs the real tallyvane-cli history and bugs commands on a small database:
# cmake -DCLI=... -DWORK=... -P HistoryEndToEnd.cmake

include("${CMAKE_CURRENT_LIST_DIR}/RunCli.cmake")

file(WRITE "${WORK}/small.json" [=[
{"applications": [{"Name": "PocketTally",
  "history": [{"Version": "1.0", "ReleaseDate": "2001-05-01", "Notes": "Caf\u00e9 release"},
              {"Version": "1.1", "ReleaseDate": "2002-01-15"}],
  "bugs": [{"Description": "Crash <on> start", "FixedInVersion": "1.1", "Kind": "0", "Importance": "3"},
           {"Description": "Slow", "FixedInVersion": "None yet", "Kind": "0", "Importance": "0"}]}]}
]=])
run_cli(0 restore "${WORK}/small.json" "${WORK}/db.zov")
file(SHA256 "${WORK}/db.zov" before)

# execute_process turns the document's CR LF into LF.
run_cli(0 history "${WORK}/db.zov" --app PocketTally)
string(FIND "${out}" "Release Date:2002-01-15 Version 1.1\n\nBugfixes:\n\n-Crash <on> start\n" at)
if(at LESS 0)
  message(FATAL_ERROR "no fixed bug under 1.1 in:\n${out}")
endif()
string(FIND "${out}" "Café release" at)
if(at LESS 0 OR out MATCHES "Slow")
  message(FATAL_ERROR "not UTF-8, or the bug of importance 0 is listed:\n${out}")
endif()

run_cli(0 history "${WORK}/db.zov" --app PocketTally --html --keep-importance-0 --output "${WORK}/History.html")
file(READ "${WORK}/History.html" html)
# file(READ) drops CRs too; the bytes tell the line ends.
file(READ "${WORK}/History.html" hex HEX)
string(FIND "${hex}" "3c2f4c493e0d0a" at) # "</LI>" CR LF
if(at LESS 0 OR NOT html MATCHES "<LI>Crash &lt;on&gt; start</LI>" OR NOT html MATCHES "<LI>Slow</LI>"
   OR NOT html MATCHES "Caf&#233; release")
  message(FATAL_ERROR "unexpected HTML:\n${html}")
endif()

run_cli(0 bugs "${WORK}/db.zov" --app PocketTally)
string(REGEX MATCHALL "[^\n]+\n" lines "${out}")
list(LENGTH lines count)
if(NOT count EQUAL 2 OR NOT out MATCHES "^{\"Description\":\"Crash <on> start\",\"ReportedBy\":\"\",\"FixedInVersion\":\"1.1\"")
  message(FATAL_ERROR "unexpected bug lines:\n${out}")
endif()

run_cli(1 bugs "${WORK}/db.zov" --app Missing)
if(NOT err MATCHES "no application named \"Missing\"")
  message(FATAL_ERROR "unexpected message: ${err}")
endif()

file(SHA256 "${WORK}/db.zov" after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the commands changed the database")
endif()
