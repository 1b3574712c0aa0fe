# Runs the real tallyvane-cli stats on a small database restored from
# FIXTURES/sales.json and compares what it prints with FIXTURES/expected/:
# cmake -DCLI=... -DWORK=... -DFIXTURES=... -P StatsEndToEnd.cmake
# (with LC_ALL=C and TALLYVANE_TODAY=2024-04-10 in the environment).

include("${CMAKE_CURRENT_LIST_DIR}/RunCli.cmake")

run_cli(0 restore "${FIXTURES}/sales.json" "${WORK}/sales.zov")

function(expect_stats name)
  run_cli(0 stats "${WORK}/sales.zov" ${ARGN})
  file(READ "${FIXTURES}/expected/${name}" expected)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "stats ${ARGN} printed:\n${out}\nexpected (${name}):\n${expected}")
  endif()
endfunction()

expect_stats(report.txt --page report --from 2024-01 --to 2024-03)
expect_stats(report-one-application.json --page report --from 2024-01 --to 2024-03 --app PocketTally
  --currency Euro --include-unparseable --json)
expect_stats(report-default-period.txt --page report --country nigeria)
expect_stats(over-time.txt --page over-time --from 2024-01 --to 2024-03 --step 1)
expect_stats(over-time-days.json --page over-time --from 2024-01 --to 2024-01 --step 7 --unit days --json)
expect_stats(country.txt --page country --from 2024-01 --to 2024-03)
expect_stats(country.json --page country --from 2024-01 --to 2024-03 --cut-below 1 --json)
expect_stats(method.json --page method --from 2024-01 --to 2024-03 --country Germany --json)
expect_stats(regular.txt --page regular --from 2024-01 --to 2024-03)
expect_stats(regular.json --page regular --from 2024-02 --to 2024-03 --app "Tallyvane Pro" --json)

run_cli(1 stats "${WORK}/sales.zov" --page country --country Germany)
if(NOT err STREQUAL "tallyvane-cli: --country does not apply to --page country\n")
  message(FATAL_ERROR "unexpected message: ${err}")
endif()
