// A stand-in for the vendor's account endpoint, answering the page's POSTs through request routing.
export const CORS = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': 'Content-Type' };

// Ready-made answers by name; each gets the route and fulfils or aborts it.
export const ANSWERS = {
  networkDown: (route) => route.abort('internetdisconnected'),
  status: (status, body) => (route) => route.fulfill({ status, headers: CORS, contentType: 'application/json', body: JSON.stringify(body) }),
  json: (body) => ANSWERS.status(200, body),
  text: (text) => (route) => route.fulfill({ status: 200, headers: CORS, contentType: 'text/html', body: text })
};

// Every request is recorded; `next` sets how the following requests are answered.
export async function fakeAccountServer(context) {
  const server = {
    requests: [],
    answer: ANSWERS.json({ ok: false }),
    next(answer) { server.answer = answer; }
  };
  await context.route('**/api.php', (route) => {
    const request = route.request();
    server.requests.push({ url: request.url(), method: request.method(), headers: request.headers(), body: request.postData() });
    return server.answer(route);
  });
  return server;
}
