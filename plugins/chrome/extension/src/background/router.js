// The background's one runtime.onMessage listener: each message type of the
// table (shared/messages.js) to its handler, taken only from the senders
// its row names, checked here once (rules/sender.js senderIs). A handler
// gives its answer, a promise of it, or undefined for none. A handler that
// fails is answered with its row's code ({ failed: code }), which the page
// words; the error itself goes to the console, never to a page.
import { messages, senderIs } from "../rules/sender.js";

// handlers: { [name in messages]: (message, sender) => answer }; where:
// what senderIs needs. Gives the listener.
export function router(handlers, where) {
  const routes = new Map(Object.entries(handlers).map(([name, handle]) => {
    const row = messages[name];
    if (!row || row.from.includes("background")) throw new Error(`no message the background takes: ${name}`);
    return [row.type, { row, handle }];
  }));
  return (message, sender, sendResponse) => {
    const route = routes.get(message?.type);
    if (!route || !route.row.from.some((kind) => senderIs(kind, sender, where))) return false;
    let answer;
    try {
      answer = route.handle(message, sender);
    } catch (error) {
      answer = Promise.reject(error);
    }
    if (answer === undefined) return false;
    Promise.resolve(answer).then(sendResponse, (error) => {
      console.error(`DocBridge: ${message.type} failed:`, error);
      sendResponse({ failed: route.row.failure ?? "failed" });
    });
    return true;
  };
}
