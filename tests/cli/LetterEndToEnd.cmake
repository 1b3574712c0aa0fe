# Fills a letter with the real tallyvane-cli and reads the PDF back with
# pdftotext: cmake -DCLI=... -DWORK=... -DPDFTOTEXT=... -P LetterEndToEnd.cmake

include("${CMAKE_CURRENT_LIST_DIR}/RunCli.cmake")

file(WRITE "${WORK}/db.json" [=[
{"author": {"FirstName": "Anna", "LastName": "Author"},
 "applications": [{"Name": "PocketTally", "LetterTemplateFile": "letters/welcome.rtf",
   "customers": [{"FirstName": "Zoe", "LastName": "Brown", "CustomerNumber": "C-1",
                  "RegistrationKeys": "KEY-4711", "PriceCents": 2500}]}]}
]=])
file(WRITE "${WORK}/letters/welcome.rtf"
  "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Serif;}}\\f0 Dear <RFNAME> <RLNAME>,\\par "
  "your key is {\\b <REGCODE>} (fee <RPRICE>).\\par <FIRSTNAME> <LASTNAME>\\par}")

run_cli(0 restore "${WORK}/db.json" "${WORK}/db.zov")
run_cli(0 check "${WORK}/db.zov")
run_cli(0 letter "${WORK}/db.zov" --app PocketTally --customer C-1 --output "${WORK}/letter.pdf")

execute_process(COMMAND ${PDFTOTEXT} "${WORK}/letter.pdf" - RESULT_VARIABLE rc OUTPUT_VARIABLE text)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pdftotext failed on the letter")
endif()
foreach(expected "Dear Zoe Brown," "your key is KEY-4711 \\(fee 25,00\\)." "Anna Author")
  if(NOT text MATCHES "${expected}")
    message(FATAL_ERROR "'${expected}' not in the letter:\n${text}")
  endif()
endforeach()
if(text MATCHES "<[A-Z]+>")
  message(FATAL_ERROR "a macro name is left in the letter:\n${text}")
endif()
