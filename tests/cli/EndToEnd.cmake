# Runs the real tallyvane-cli through a few steps: cmake -DCLI=... -DWORK=...
# -DSCENARIO=... [-DDEFAULT_ZOV=...] -P EndToEnd.cmake

include("${CMAKE_CURRENT_LIST_DIR}/RunCli.cmake")

if(SCENARIO STREQUAL "init_then_check")
  run_cli(0 init "${WORK}/new.zov" --app "First" --app "Second")
  run_cli(0 check "${WORK}/new.zov")
  if(NOT out STREQUAL "ok\n")
    message(FATAL_ERROR "check printed '${out}', expected 'ok'")
  endif()
  # A second init must leave the database alone.
  file(SHA256 "${WORK}/new.zov" before)
  run_cli(1 init "${WORK}/new.zov" --app "Other")
  file(SHA256 "${WORK}/new.zov" after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "init changed an existing database")
  endif()

elseif(SCENARIO STREQUAL "round_trip_default")
  # The delivered initial database: it passes the check, and dumping and
  # restoring it reproduces its bytes.
  run_cli(0 check "${DEFAULT_ZOV}")
  run_cli(0 dump "${DEFAULT_ZOV}")
  file(WRITE "${WORK}/Default.json" "${out}")
  run_cli(0 restore "${WORK}/Default.json" "${WORK}/copy.zov")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${DEFAULT_ZOV}" "${WORK}/copy.zov"
    RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "restore of the dump of Default.zov differs from Default.zov")
  endif()

elseif(SCENARIO STREQUAL "bad_json")
  file(WRITE "${WORK}/bad.json" "{\"applications\": [{\"Name\": \"A\", \"Colour\": 1}]}")
  run_cli(1 restore "${WORK}/bad.json" "${WORK}/bad.zov")
  if(NOT err MATCHES "applications\\[0\\]\\.Colour: unknown key")
    message(FATAL_ERROR "unexpected message: ${err}")
  endif()
  if(EXISTS "${WORK}/bad.zov")
    message(FATAL_ERROR "a failed restore left a database behind")
  endif()

else()
  message(FATAL_ERROR "unknown scenario ${SCENARIO}")
endif()
