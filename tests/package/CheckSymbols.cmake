# Checks the dynamic symbol tables of the two libraries with nm -DC, run with cmake -P:
# LIBRARY and HOST_LIBRARY are the library files, NM the nm program.
#
# The extension data library exports its classes (constructors, type information) and nothing
# of its internals: no symbol of or over its detail namespace (the archive classes, the pointer
# target table) and no archive serializers, type records or singletons of its classes. Those
# live and register inside the library; Boost's shared registries only hold their addresses.
# What stays visible on purpose is Boost's own: the void casters of the class hierarchy, which
# Boost declares visible, and its singleton lock.

function(read_symbols file out)
  execute_process(COMMAND "${NM}" -DC --defined-only "${file}"
                  OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  # A leading line feed lets every pattern anchor on the start of a line.
  set(${out} "\n${symbols}" PARENT_SCOPE)
endfunction()

set(failures "")

# Each pattern is matched against a whole line: address, type letter, demangled name.
function(forbid symbols what pattern)
  string(REGEX MATCHALL "\n[^\n]*${pattern}[^\n]*" found "${symbols}")
  if(found)
    string(REPLACE ";" "" found "${found}")
    set(failures "${failures}\n${what} exported:${found}" PARENT_SCOPE)
  endif()
endfunction()

function(require symbols what pattern)
  if(NOT symbols MATCHES "\n[0-9a-f]+ [A-Za-z] ${pattern}")
    set(failures "${failures}\n${what} missing (pattern '${pattern}')" PARENT_SCOPE)
  endif()
endfunction()

read_symbols("${LIBRARY}" library)

forbid("${library}" "internal symbol" "STEPExtensionData::detail::")
forbid("${library}" "archive serializer of a library class"
       "boost::archive::detail::[a-z_]*serializer<[^\n]*VKR::")
forbid("${library}" "type record or singleton of a library class"
       "boost::serialization::(singleton|extended_type_info_typeid)<[^\n]*VKR::")
forbid("${library}" "symbol of an anonymous namespace" "\\(anonymous namespace\\)")

foreach(class
    BaseExtensionData ValidationPropertiesExtensionData UDAExtensionData
    UserAttribute UDAPropertyGroup BoundingBox
    ValidationProperties GeomValidationProperties BoundedGeomValidationProperties
    CurveGeomValidationProperties SurfaceGeomValidationProperties SolidGeomValidationProperties
    PointGeomValidationProperties BoundingBoxValidationProperties AssemblyValidationProperties)
  require("${library}" "constructor of ${class}"
          "VKR::STEPExtensionData::${class}::${class}\\(")
  # Needed by callers' dynamic_cast and by Boost's type records, which compare type_info.
  require("${library}" "type information of ${class}"
          "typeinfo for VKR::STEPExtensionData::${class}\n")
endforeach()
foreach(record ValidationPropertiesExtensionData UDAExtensionData)
  require("${library}" "type id of ${record}"
          "VKR::STEPExtensionData::${record}::kExtensionDataTypeId\n")
endforeach()

read_symbols("${HOST_LIBRARY}" host)
forbid("${host}" "symbol of an anonymous namespace" "\\(anonymous namespace\\)")
foreach(class UTF8String UTF16String Position Transf Matrix3d IdSet ExtensionDataContent)
  require("${host}" "constructor of ${class}" "VKR::${class}::${class}\\(")
endforeach()
require("${host}" "AssertOption::IsAssertEnabled" "VKR::AssertOption::IsAssertEnabled\\(\\)")

if(failures)
  message(FATAL_ERROR "exported symbols:${failures}")
endif()
message(STATUS "exported symbols as expected")
