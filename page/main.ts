import { prepareAccountControls, wireAiWriter, wireGrammarCheck } from '../account';
import { start } from '../shell';

// The account controls come last, once the editor is up and the host has given the token.
const wireAccount = prepareAccountControls();
void start().then((editor) => {
  if (editor) {
    wireAiWriter(editor);
    wireGrammarCheck(editor);
  }
  return wireAccount();
});
