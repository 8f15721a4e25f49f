# Input filter of doxygen: the public headers document themselves in plain // comments, which
# doxygen would skip. A header's opening comment becomes its file description, a comment line
# before a declaration its description, and "code;  // text" a trailing member description.
# Characters that doxygen reads as markup are escaped, so the comments show as written.

function escape(text) {
  gsub(/&/, "\\&amp;", text)
  gsub(/</, "\\&lt;", text)
  gsub(/>/, "\\&gt;", text)
  gsub(/\\/, "\\\\", text)
  gsub(/[#@]/, "\\\\&", text)
  return text
}

FNR == 1 && /^#pragma once/ {
  print "/// \\file"
  next
}

/^[ \t]*\/\/[^\/]/ || /^[ \t]*\/\/$/ {
  match($0, /^[ \t]*\/\//)
  print substr($0, 1, RLENGTH) "/" escape(substr($0, RLENGTH + 1))
  next
}

/^[^\/"]*[;,][ \t]+\/\/ / {
  at = index($0, "// ")
  print substr($0, 1, at - 1) "///< " escape(substr($0, at + 3))
  next
}

{ print }
