# Reads the release signing public key (ORVANE_RELEASE_PUBLIC_KEY: a PEM file
# holding one Ed25519 public key, as `openssl pkey -pubout` writes it) and
# returns its 32 key bytes as lower-case hex. Anything else stops the build
# with a message. Also runs on its own, for the tests:
#   cmake -DKEY=<file> -P release_public_key.cmake   (prints the hex)

# DER form of an Ed25519 SubjectPublicKeyInfo: this fixed prefix, then 32 key bytes.
set(_ORVANE_ED25519_SPKI_PREFIX "302a300506032b6570032100")

function(orvane_read_release_public_key file out_hex)
  if(NOT IS_ABSOLUTE "${file}")
    message(FATAL_ERROR "ORVANE_RELEASE_PUBLIC_KEY must be an absolute path to a PEM public key file, got '${file}'")
  endif()
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    message(FATAL_ERROR "ORVANE_RELEASE_PUBLIC_KEY: no file '${file}'")
  endif()
  find_program(ORVANE_OPENSSL_PROGRAM openssl REQUIRED)
  string(RANDOM LENGTH 12 _suffix)
  set(_der "${CMAKE_CURRENT_BINARY_DIR}/release-public-key-${_suffix}.der")
  execute_process(
    COMMAND "${ORVANE_OPENSSL_PROGRAM}" pkey -pubin -in "${file}" -outform DER -out "${_der}"
    RESULT_VARIABLE _status ERROR_VARIABLE _error OUTPUT_QUIET)
  if(NOT _status EQUAL 0)
    file(REMOVE "${_der}")
    string(REGEX REPLACE "\n.*" "" _error "${_error}")
    message(FATAL_ERROR "ORVANE_RELEASE_PUBLIC_KEY: '${file}' is not a PEM public key (openssl: ${_error})")
  endif()
  file(READ "${_der}" _hex HEX)
  file(REMOVE "${_der}")
  string(LENGTH "${_hex}" _length)
  string(FIND "${_hex}" "${_ORVANE_ED25519_SPKI_PREFIX}" _at)
  if(NOT _length EQUAL 88 OR NOT _at EQUAL 0)
    message(FATAL_ERROR "ORVANE_RELEASE_PUBLIC_KEY: '${file}' is not an Ed25519 public key")
  endif()
  string(SUBSTRING "${_hex}" 24 64 _key)
  set(${out_hex} "${_key}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  set(CMAKE_CURRENT_BINARY_DIR "$ENV{TMPDIR}")
  if(NOT CMAKE_CURRENT_BINARY_DIR)
    set(CMAKE_CURRENT_BINARY_DIR /tmp)
  endif()
  orvane_read_release_public_key("${KEY}" _hex)
  message("${_hex}")
endif()
