// A conversation with the desktop helper itself (rules/native.js
// conversation), for the background and the pages' check.
import { api } from "../shared/api.js";
import { conversation, nativeHostName } from "../rules/native.js";

export const talkToHelper = () => conversation(() => api.runtime.connectNative(nativeHostName), () => api.runtime.lastError);
