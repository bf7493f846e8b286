// node validate-gltf.cjs PREFIX FILE: checks a .glb or .gltf with the Khronos
// glTF validator installed under PREFIX (scripts/install-validator). Prints
// the validator's report as JSON; exits 1 when it found errors, 2 when it
// could not run. Files the model refers to are read from beside it.
"use strict";
const fs = require("fs");
const path = require("path");

const [prefix, file] = process.argv.slice(2);
const validator = require(path.resolve(prefix, "node_modules", "gltf-validator"));

function readBeside(uri) {
    const target = path.resolve(path.dirname(file), decodeURIComponent(uri));
    return fs.promises.readFile(target).then((data) => new Uint8Array(data));
}

validator
    .validateBytes(new Uint8Array(fs.readFileSync(file)), {
        uri: path.basename(file),
        externalResourceFunction: readBeside,
    })
    .then((report) => {
        console.log(JSON.stringify(report, null, 1));
        process.exit(report.issues.numErrors > 0 ? 1 : 0);
    })
    .catch((error) => {
        console.error(String(error));
        process.exit(2);
    });
