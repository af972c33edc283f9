// Starts the browser build under node. The generated loader looks for its
// data file in the working folder; here it is told where the build put it,
// so the program runs from any folder, as the desktop program does.
'use strict';
const path = require('path');
const fs = require('fs');
const file = path.join(__dirname, 'web', 'ironshift.js');
const source = fs.readFileSync(file, 'utf8');
const prelude = 'var Module = { locateFile: function (name) { return require("path").join(__dirname, name); } };\n';
const run = new Function('require', '__dirname', '__filename', 'module', 'exports', prelude + source);
run(require, path.dirname(file), file, module, module.exports);
