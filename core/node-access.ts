// Node and element members read through the prototypes of Node and Element, never
// through the node itself: a form's controls shadow its members by name
// (`<form><input name=lastChild>`), and named images shadow `document`'s. Taken on
// first use, so core/ still loads without a DOM.

type Getter<T> = (node: Node) => T;

function getter<T>(proto: object, name: string): Getter<T> {
  const get = Object.getOwnPropertyDescriptor(proto, name)?.get;
  if (!get) throw new TypeError(`The engine has no ${name} getter.`);
  return (node) => Reflect.apply(get, node, []) as T;
}

function method<A extends unknown[], R>(proto: object, name: string): (target: object, ...args: A) => R {
  const fn = Object.getOwnPropertyDescriptor(proto, name)?.value as ((...args: A) => R) | undefined;
  if (typeof fn !== 'function') throw new TypeError(`The engine has no ${name} method.`);
  return (target, ...args) => Reflect.apply(fn, target, args) as R;
}

export interface NodeAccess {
  nodeType: Getter<number>;
  lastChild: Getter<Node | null>;
  previousSibling: Getter<Node | null>;
  localName: Getter<string>;
  namespaceURI: Getter<string | null>;
  /** The text of a text node, comment, CDATA section or processing instruction. */
  textData: Getter<string>;
  getAttribute: (element: Element, name: string) => string | null;
  setAttribute: (element: Element, name: string, value: string) => void;
  /** A new element of the page's document. */
  createElement: (name: string) => Element;
  createTemplate: () => HTMLTemplateElement;
  templateContent: Getter<DocumentFragment>;
  setInnerHTML: (element: Element, html: string) => void;
}

let access: NodeAccess | null = null;

/** The accessors; only call where an HTML parser exists. */
export function nodeAccess(): NodeAccess {
  if (access) return access;
  const node = Node.prototype;
  const element = Element.prototype;
  const createElement = method<[string], Element>(Document.prototype, 'createElement');
  const innerHTML = Object.getOwnPropertyDescriptor(element, 'innerHTML')?.set;
  if (!innerHTML) throw new TypeError('The engine has no innerHTML setter.');
  access = {
    nodeType: getter(node, 'nodeType'),
    lastChild: getter(node, 'lastChild'),
    previousSibling: getter(node, 'previousSibling'),
    localName: getter(element, 'localName'),
    namespaceURI: getter(element, 'namespaceURI'),
    textData: getter(CharacterData.prototype, 'data'),
    getAttribute: method(element, 'getAttribute'),
    setAttribute: method(element, 'setAttribute'),
    createElement: (name) => createElement(document, name),
    createTemplate: () => createElement(document, 'template') as HTMLTemplateElement,
    templateContent: getter(HTMLTemplateElement.prototype, 'content'),
    setInnerHTML: (target, html) => void Reflect.apply(innerHTML, target, [html]),
  };
  return access;
}
