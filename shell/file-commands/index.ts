export { wireFileCommands } from './commands';
export { serializeDocument } from './serialize-document';
export { downloadFile } from './download-file';
export { makeFilePicker } from './file-picker';
