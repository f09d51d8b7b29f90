import { prepareAccountControls, wireAiWriter, wireGrammarCheck } from '../account';
import { currentEditor, start } from '../shell';

// The account controls come last, once the editor is up and the host has given the token.
const wireAccount = prepareAccountControls();
void start().then(() => {
  const editor = currentEditor();
  if (editor) {
    wireAiWriter(editor);
    wireGrammarCheck(editor);
  }
  return wireAccount();
});
