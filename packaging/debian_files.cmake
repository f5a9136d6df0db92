# The files of the Debian package that the tree does not hold as they are, made when the build is
# configured (again whenever their sources change), in ${keldo_debian_files}:
#
#   copyright     machine-readable, with the copyright line and the licence text of LICENSE, and
#                 a word on GCC's runtime linked into the program (ncurses is the system's, so
#                 nothing else of its files comes from elsewhere)
#   changelog.gz  the releases of NEWS.md as Debian changelog entries
#   keldo.1.gz    the man page
#
# Both are compressed with gzip -9n, which stores no name and no time, so the same tree gives the
# same bytes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NEWS.md)
find_program(KELDO_GZIP gzip REQUIRED)

# The text of `file` from the line that begins with `first` up to the one that begins with `end`,
# as the body of a License field: each line indented by a blank, an empty line as " .".
function(keldo_licence_field file first end out)
  file(READ ${file} text)
  string(FIND "${text}" "${first}" from)
  string(FIND "${text}" "${end}" to)
  if(from EQUAL -1 OR to LESS from)
    message(FATAL_ERROR "${file}: the licence text is to run from \"${first}\" to \"${end}\"")
  endif()
  math(EXPR length "${to} - ${from}")
  string(SUBSTRING "${text}" ${from} ${length} text)
  string(STRIP "${text}" text)
  string(REPLACE "\n" "\n " text " ${text}")
  string(REPLACE "\n \n" "\n .\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The day of the week of a date, as Debian's changelog writes it.
function(keldo_weekday year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${weekday} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Each "## VERSION (YYYY-MM-DD)" section of NEWS.md as an entry: its lines indented by two
# blanks, "- " items as "* ". The Unreleased section belongs to no release and is left out.
function(keldo_debian_changelog out)
  file(READ ${PROJECT_SOURCE_DIR}/NEWS.md news)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(changelog "")
  string(FIND "${news}" "\n## " at)
  while(at GREATER -1)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${news}" ${at} -1 news)
    string(FIND "${news}" "\n## " next)
    string(SUBSTRING "${news}" 0 ${next} section)
    if(section MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)\n")
      set(version ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_2})
      set(month ${CMAKE_MATCH_3})
      set(day ${CMAKE_MATCH_4})
      # A line is found by the line end before it: REGEX REPLACE would take ^ for the start of
      # every match.
      string(FIND "${section}" "\n" heading_end)
      string(SUBSTRING "${section}" ${heading_end} -1 body)
      string(STRIP "${body}" body)
      string(REGEX REPLACE "\n([^\n])" "\n  \\1" body "\n${body}")
      string(REPLACE "\n  - " "\n  * " body "${body}")
      string(SUBSTRING "${body}" 1 -1 body)
      keldo_weekday(${year} ${month} ${day} weekday)
      math(EXPR index "${month} - 1")
      list(GET months ${index} month_name)
      string(APPEND changelog "keldo (${version}) unstable; urgency=medium\n\n${body}\n\n"
        " -- ${KELDO_PACKAGE_CONTACT}  ${weekday}, ${day} ${month_name} ${year} 00:00:00 +0000\n\n")
    elseif(NOT section MATCHES "^## Unreleased\n")
      message(FATAL_ERROR "NEWS.md: a heading that is neither \"## Unreleased\" nor \"## VERSION (YYYY-MM-DD)\":\n${section}")
    endif()
    set(at ${next})
  endwhile()
  string(STRIP "${changelog}" changelog)
  set(${out} "${changelog}\n" PARENT_SCOPE)
endfunction()

# Compresses `plain` into `compressed`, touching it only when its bytes change.
function(keldo_gzip plain compressed)
  execute_process(COMMAND ${KELDO_GZIP} -9n INPUT_FILE ${plain} OUTPUT_FILE ${compressed}.new
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${plain}")
  endif()
  file(COPY_FILE ${compressed}.new ${compressed} ONLY_IF_DIFFERENT)
  file(REMOVE ${compressed}.new)
endfunction()

keldo_licence_field(${PROJECT_SOURCE_DIR}/LICENSE "Permission is hereby granted" "Shipped from elsewhere"
  keldo_expat)
# The years and holders as LICENSE names them, so that the two never disagree.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE keldo_copyright REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
if(NOT keldo_copyright)
  message(FATAL_ERROR "LICENSE: no line \"Copyright (c) YEAR HOLDERS\"")
endif()
string(REGEX REPLACE "^Copyright \\(c\\) " "" keldo_copyright "${keldo_copyright}")
configure_file(packaging/copyright.in ${keldo_debian_files}/copyright @ONLY)

keldo_debian_changelog(keldo_changelog)
file(WRITE ${keldo_debian_files}/changelog "${keldo_changelog}")
keldo_gzip(${keldo_debian_files}/changelog ${keldo_debian_files}/changelog.gz)
keldo_gzip(${PROJECT_BINARY_DIR}/keldo.1 ${keldo_debian_files}/keldo.1.gz)
