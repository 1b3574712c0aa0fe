# Runs the real tallyvane-cli exports, with the clock fixed by TALLYVANE_TODAY:
# a delimited export imported into a new database and exported again, twice
# (the import reads from the last line up), gives the first file back byte for
# byte; an empty selection writes nothing.
#   cmake -DCLI=... -DWORK=... -P ExportEndToEnd.cmake

include("${CMAKE_CURRENT_LIST_DIR}/RunCli.cmake")

file(WRITE "${WORK}/in.txt"
  "Ann|Lee|Acme Inc|ann@example.com|Main St 1|Berlin|10115|BE|Germany|+49 30 1234|03052024|K-1|2|=1+1|$1,234.50\r\n"
  "Bob|Ray||bob@example.com|||||||12311999||1||19.95\r\n")

foreach(n 1 2 3)
  run_cli(0 init "${WORK}/db${n}.zov" --app "PocketTally")
endforeach()
run_cli(0 import-delimited "${WORK}/db1.zov" "${WORK}/in.txt" --app "PocketTally" --separator "|")
run_cli(0 export-delimited "${WORK}/db1.zov" "${WORK}/out1.txt" --separator "~" --header)
if(NOT out STREQUAL "exported: 2\n")
  message(FATAL_ERROR "export-delimited printed '${out}'")
endif()
run_cli(0 import-delimited "${WORK}/db2.zov" "${WORK}/out1.txt" --app "PocketTally" --separator "~")
run_cli(0 export-delimited "${WORK}/db2.zov" "${WORK}/out2.txt" --separator "~" --header)
run_cli(0 import-delimited "${WORK}/db3.zov" "${WORK}/out2.txt" --app "PocketTally" --separator "~")
run_cli(0 export-delimited "${WORK}/db3.zov" "${WORK}/out3.txt" --separator "~" --header)
file(READ "${WORK}/out1.txt" first HEX)
file(READ "${WORK}/out3.txt" third HEX)
if(NOT first STREQUAL third)
  message(FATAL_ERROR "the export of the twice imported export differs from the first export")
endif()

run_cli(0 export-mailing-list "${WORK}/db1.zov" "${WORK}/list.txt" --subscribers-only)
file(READ "${WORK}/list.txt" list HEX)
# "Bob Ray" <bob@example.com> CR LF "Ann Lee" <ann@example.com> CR LF
string(HEX "\"Bob Ray\" <bob@example.com>" bob)
string(HEX "\"Ann Lee\" <ann@example.com>" ann)
if(NOT list STREQUAL "${bob}0d0a${ann}0d0a")
  message(FATAL_ERROR "unexpected mailing list")
endif()

run_cli(1 export-mailing-list "${WORK}/db1.zov" "${WORK}/none.txt" --groups 3)
if(NOT err MATCHES "No customer fulfilled the selected export criteria\\.")
  message(FATAL_ERROR "no message for an empty selection: ${err}")
endif()
if(EXISTS "${WORK}/none.txt")
  message(FATAL_ERROR "an empty selection wrote a file")
endif()
