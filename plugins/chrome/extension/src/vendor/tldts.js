// The Public Suffix List library tldts, as the extension's modules import it.
// In the source tree this passes on the copy npm installed, for the unit
// tests; tools/build.mjs puts the library itself in its place.
export { parse } from "../../node_modules/tldts/dist/index.esm.min.js";
