// The web build's OpenGL: WebGL 2 through OpenGL ES 3.0, whose functions the
// browser's runtime provides directly (no loader is needed, so this stands in
// for the desktop's libepoxy).
#pragma once
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
